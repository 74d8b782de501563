/*
 * Drives Transfer through arm, report_chunk_sent and cancel, and compares what it answers itself
 * with what the recorder was shown. A successful arm opens the file and sets the bar's range,
 * reported chunks move the position, and cancel lets the file go. The tests also pin down what a
 * failed arm must leave alone, and how the bar behaves at its limits and for sizes beyond 32 bits.
 */
#include "core/transfer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <limits>
#include <string>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "tests/core/held_file_reason.h"
#include "tests/core/transfer_fixture.h"

namespace filesend {
namespace {

// The same path written relative to the current directory, through "..";
// empty when it is on another drive, which no relative path reaches.
std::string relative_to_cwd(const std::string& absolute) {
    // On POSIX both root names are empty, so this branch is taken only where drives exist.
    if (std::filesystem::current_path().root_name() !=
        std::filesystem::path(absolute).root_name()) {
        return {};
    }
    std::string relative;
    // Climbs one level for each directory of the current path: from /home/u, /tmp/a becomes
    // ../../tmp/a.
    for (const auto& part : std::filesystem::current_path().relative_path()) {
        if (!part.empty()) relative += "../";
    }
    return relative + std::filesystem::path(absolute).relative_path().string();
}

class TransferTest : public TransferFixture {
protected:
    // A chunk of n bytes went out.
    void advance(std::int32_t n) { transfer.report_chunk_sent("0", n); }

    // Holds only before the first successful arm in a test, because the recorder's change count
    // must still be zero.
    void expect_untouched() {
        EXPECT_FALSE(transfer.armed());
        EXPECT_EQ(shown.change_count(), 0u);
    }
};

TEST_F(TransferTest, ArmSetsTheRangeAndTheArmedStateInOneStep) {
    for (const std::size_t size : {std::size_t{100000}, std::size_t{0}}) {
        SCOPED_TRACE(size);
        const std::string path = dir.write_pattern_file("a.bin", size);
        const std::size_t changes_before = shown.change_count();
        EXPECT_TRUE(transfer.arm(path));
        EXPECT_EQ(shown.change_count(), changes_before + 1);
        EXPECT_TRUE(transfer.armed());
        EXPECT_EQ(transfer.served_file_size(), static_cast<std::int64_t>(size));
        EXPECT_EQ(shown.progress_max(), static_cast<std::int32_t>(size));
        EXPECT_EQ(shown.progress_position(), 0);
        EXPECT_TRUE(shown.armed());
        // Cancel does not move the bar, so it still stands at 5 when the 100000-byte pass ends;
        // the pass with the empty file then shows that arm itself sets it back to 0.
        advance(5);  // the next Send starts again at 0
        transfer.cancel();
    }
}

TEST_F(TransferTest, MissingEntryIsRefusedAndChangesNothing) {
    const std::vector<std::string> paths = {"", dir.make_directory("folder"), dir.path("none")};
    for (const std::string& path : paths) {
        SCOPED_TRACE(path);
        // An entry that is missing or is a directory gives false, while a file that exists but
        // cannot be opened throws OpenFailed.
        EXPECT_FALSE(transfer.arm(path));
        expect_untouched();
    }
}

TEST_F(TransferTest, FileHeldElsewhereFailsWithItsAbsolutePathAndChangesNothing) {
    const std::string path = dir.write_pattern_file("a.bin", 10);
    const ServedFile holder(path);
    for (const std::string& given : {path, relative_to_cwd(path)}) {
        SCOPED_TRACE(given);
        // An empty path would make arm return false without throwing, and the failure below would
        // be reported wrongly.
        if (given.empty()) continue;
        try {
            transfer.arm(given);
            ADD_FAILURE() << "armed a file held by another open";
        } catch (const OpenFailed& error) {
            EXPECT_EQ(std::string(error.what()),
                      "Cannot open file \"" + path + "\". " + held_file_reason());
        }
        expect_untouched();
    }
}

TEST_F(TransferTest, ArmedFileKeepsOtherOpensOutUntilCancel) {
    const std::string path = arm_pattern_file("a.bin", 1000);
    EXPECT_THROW(ServedFile{path}, OpenFailed);
    advance(300);

    transfer.cancel();
    EXPECT_EQ(shown.status_text(), "传输取消...");
    EXPECT_EQ(shown.status_kind(), StatusKind::cancelled);
    EXPECT_FALSE(shown.armed());
    EXPECT_EQ(shown.progress_position(), 300);  // Cancel leaves the bar alone
    EXPECT_FALSE(transfer.armed());
    EXPECT_NO_THROW(ServedFile{path});
    EXPECT_THROW(transfer.served_file_size(), NoServedFile);
}

TEST_F(TransferTest, ArmingAgainReplacesTheFileOnlyWhenTheNewOneOpens) {
    const std::string first = arm_pattern_file("a.bin", 10);
    const std::string second = arm_pattern_file("b.bin", 20);
    // The temporary closes again at the end of the statement, which leaves the file free for the
    // holder below.
    EXPECT_NO_THROW(ServedFile{first});  // the first file's descriptor is closed
    EXPECT_EQ(transfer.served_file_size(), 20);

    const ServedFile holder(first);
    EXPECT_THROW(transfer.arm(first), OpenFailed);
    EXPECT_EQ(transfer.served_file_size(), 20);
    EXPECT_THROW(ServedFile{second}, OpenFailed);  // still held by the transfer
}

TEST_F(TransferTest, ProgressIsClampedAndNeverWraps) {
    arm_pattern_file("a.bin", 1000);
    // The count itself is clamped to 0..1000 and the excess is forgotten: after -5 at 0, adding
    // 400 gives 400 and not 395, and after two huge steps -5 gives 995. Adding the 32-bit maximum
    // to 400 would overflow a 32-bit sum.
    const std::vector<std::pair<std::int32_t, std::int32_t>> steps = {
        {0, 0},
        {-5, 0},
        {400, 400},
        {std::numeric_limits<std::int32_t>::max(), 1000},
        {std::numeric_limits<std::int32_t>::max(), 1000},
        {-5, 995},
        {std::numeric_limits<std::int32_t>::min(), 0},
    };
    for (const auto& [n, position] : steps) {
        advance(n);
        EXPECT_EQ(shown.progress_position(), position) << "after " << n;
    }
}

TEST_F(TransferTest, FilesOfTwoGibAndMoreArmWithAScaledRange) {
    struct Case {
        std::int64_t size;
        int shift;
    };
    // The shift is the smallest that fits the size into 32 signed bits. 5368709127 >> 1 is
    // 2684354563, still too large, while >> 2 gives 1342177281.
    const std::vector<Case> cases = {
        {std::int64_t{2147483647}, 0},
        {std::int64_t{1} << 31, 1},
        {(std::int64_t{5} << 30) + 7, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        const std::string path = dir.write_sparse_file("big.bin", c.size, 0, "x");
        EXPECT_TRUE(transfer.arm(path));
        EXPECT_EQ(transfer.served_file_size(), c.size);
        const auto max = static_cast<std::int32_t>(c.size >> c.shift);
        EXPECT_EQ(shown.progress_max(), max);

        // Bytes are counted in full; the bar moves monotonically to its end.
        const std::int64_t scale = std::int64_t{1} << c.shift;
        // With shift 2 the scale is 4: three bytes still show as 0 and the fourth moves the bar to
        // 1. With shift 0 this first step is 0 bytes.
        advance(static_cast<std::int32_t>(scale - 1));
        EXPECT_EQ(shown.progress_position(), 0);
        advance(1);
        EXPECT_EQ(shown.progress_position(), 1);
        std::int32_t last = 1;
        // The largest file needs three of these steps, so the limit of 8 only ends the loop if the
        // bar stops short of its maximum.
        for (int step = 0; step < 8 && last < max; ++step) {
            advance(std::numeric_limits<std::int32_t>::max());
            EXPECT_GE(shown.progress_position(), last);
            last = shown.progress_position();
        }
        EXPECT_EQ(last, max);
        // The next pass writes big.bin again, so the hold on it has to end first.
        transfer.cancel();
    }
}

}  // namespace
}  // namespace filesend
