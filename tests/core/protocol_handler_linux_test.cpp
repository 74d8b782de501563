// What only Linux's served file does: the header's name is the path's own
// bytes, and the lock is advisory, so a chunk of a file that another program
// changed since it was armed must not go out.

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "core/mapped_writers.h"
#include "tests/core/mapping_child_linux.h"
#include "tests/core/transfer_fixture.h"

namespace filesend {
namespace {

std::string position_text(const std::string& word, long long size) {
    return "当前传输位置" + word + "/大小" + std::to_string(size);
}

class ProtocolHandlerLinuxTest : public TransferFixture {};

TEST_F(ProtocolHandlerLinuxTest, HeaderNameAfterTheLastSlashIsSentUnconverted) {
    arm_pattern_file("a.bin", 0);
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/pub/a.bin", "0|a.bin\r\n"},
        {"/pub/", "0|\r\n"},
        {"/pub/名字 b.bin", "0|名字 b.bin\r\n"},
    };
    for (const auto& [box_text, header] : cases) {
        SCOPED_TRACE(box_text);
        EXPECT_EQ(begin_answer(box_text), std::vector<std::string>{header});
    }
}

// A change by a program that ignores the lock: in place at the same size,
// shorter or longer. The file's times are set far back first, so that a change
// within the clock's tick after the file was written still moves them.
TEST_F(ProtocolHandlerLinuxTest, AChunkOfAFileChangedSinceArmedIsNeverSent) {
    struct Case {
        const char* name;
        std::function<void(int fd)> change;
    };
    const std::string other_bytes(100, 'x');
    const std::vector<Case> cases = {
        {"rewritten in place",
         [&](int fd) { ASSERT_EQ(::pwrite(fd, other_bytes.data(), 100, 40000), 100); }},
        {"shrunk", [](int fd) { ASSERT_EQ(::ftruncate(fd, 50000), 0); }},
        {"grown", [&](int fd) { ASSERT_EQ(::pwrite(fd, other_bytes.data(), 100, 70000), 100); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.write_pattern_file("a.bin", 70000);
        const timespec long_ago[2] = {{946684800, 0}, {946684800, 0}};
        ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), long_ago, 0), 0);
        ASSERT_TRUE(transfer.arm(path));
        MemoryConnection connection("0\n32768\n");
        answer(connection);
        ASSERT_EQ(connection.writes().size(), 1u);

        const int writer = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);  // no lock asked
        ASSERT_GE(writer, 0);
        c.change(writer);
        ::close(writer);

        const Failure failure = failure_of([&] { answer(connection); });
        EXPECT_EQ(failure.kind, "FileChanged");
        EXPECT_EQ(failure.text, "The file changed while it was served.");
        EXPECT_EQ(connection.writes().size(), 1u);
        EXPECT_EQ(shown.progress_position(), 32768);
        // No position for the chunk not sent; the change is noticed once: the
        // old version is given up and the status says why.
        const std::vector<std::string> texts = shown.status_texts();
        ASSERT_GE(texts.size(), 2u);
        EXPECT_EQ(texts[texts.size() - 2], position_text("0", 70000));
        EXPECT_EQ(texts.back(), kStatusFileChanged);
        EXPECT_FALSE(shown.armed());
        MemoryConnection another("0\n");
        const Failure later = failure_of([&] { answer(another); });
        EXPECT_EQ(later.kind, "NoServedFile");
        transfer.cancel();
    }
}

// A run is checked after its whole range is read: a change anywhere in the
// file, here in the last chunk the run asks for, sends none of it.
TEST_F(ProtocolHandlerLinuxTest, ARunOfAFileChangedSinceArmedSendsNoneOfIt) {
    const std::string path = dir.write_pattern_file("a.bin", 5 * 32768);
    const timespec long_ago[2] = {{946684800, 0}, {946684800, 0}};
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), long_ago, 0), 0);
    ASSERT_TRUE(transfer.arm(path));
    MemoryConnection connection("0\n32768\n65536\n98304\n131072\n");
    handler.serve_requests(connection, 2);
    ASSERT_EQ(connection.writes().size(), 1u);

    const int writer = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);  // no lock asked
    ASSERT_GE(writer, 0);
    EXPECT_EQ(::pwrite(writer, "x", 1, 140000), 1);
    ::close(writer);

    const Failure failure = failure_of([&] { handler.serve_requests(connection); });
    EXPECT_EQ(failure.kind, "FileChanged");
    EXPECT_EQ(connection.writes().size(), 1u);
    EXPECT_EQ(shown.progress_position(), 2 * 32768);
    const std::vector<std::string> texts = shown.status_texts();
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts[texts.size() - 2], position_text("32768", 5 * 32768));
    EXPECT_EQ(texts.back(), kStatusFileChanged);
    EXPECT_FALSE(shown.armed());
}

// Written through a shared mapping, the file may keep its size and times
// (on tmpfs it always does): a writable mapping alone makes the first run
// after the watch's next look send none of it.
TEST_F(ProtocolHandlerLinuxTest, ARunAfterAWritableMappingAppearedSendsNoneOfIt) {
    const std::string path = arm_pattern_file("a.bin", 5 * 32768);
    const auto next_look = std::chrono::steady_clock::now() + MappedWriterWatch::kInterval;
    MemoryConnection connection("0\n32768\n65536\n98304\n131072\n");
    handler.serve_requests(connection, 2);
    ASSERT_EQ(connection.writes().size(), 1u);

    const test_support::MappingChild writer(path, {O_RDWR, PROT_READ | PROT_WRITE, MAP_SHARED});
    ASSERT_TRUE(writer.holds_mapping());
    std::this_thread::sleep_until(next_look);  // the look is due from then on

    const Failure failure = failure_of([&] { handler.serve_requests(connection); });
    EXPECT_EQ(failure.kind, "FileChanged");
    EXPECT_EQ(connection.writes().size(), 1u);
    EXPECT_EQ(shown.progress_position(), 2 * 32768);
}

}  // namespace
}  // namespace filesend
