/*
 * Runs ServedFile and absolute_path_text against real files: which paths count as existing, what a
 * read returns near the end, how long the hold on an open file lasts, and the exact text of a
 * failed open. Each test makes its own TempDir, so no files are shared between tests. File
 * contents come from pattern_bytes, which can be computed again for a given offset and length, so
 * a read is checked without a second copy of the file.
 */
#include "core/served_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "core/errors.h"
#include "tests/support/temp_dir.h"

namespace filesend {
namespace {

using test_support::pattern_bytes;
using test_support::TempDir;

TEST(ServedFile, ExistenceMeansAnEntryThatIsNoDirectory) {
    TempDir dir;
    const std::string file = dir.write_pattern_file("a*b", 1);
    const std::string folder = dir.make_directory("folder");
    // A link is judged by its target, so the link to a folder must answer false and the link to a
    // file true.
    std::filesystem::create_symlink(folder, dir.path("link-to-folder"));
    std::filesystem::create_symlink(file, dir.path("link-to-file"));
    const std::vector<std::pair<std::string, bool>> cases = {
        {file, true},
        {dir.path("link-to-file"), true},
        {dir.path("a?b"), false},  // no pattern matching
        {dir.path("a"), false},
        {folder, false},
        {dir.path("link-to-folder"), false},
        {"", false},
    };
    for (const auto& [path, exists] : cases) {
        EXPECT_EQ(ServedFile::exists(path), exists) << path;
    }
}

TEST(ServedFile, ReadsAtAnyOffsetUpToTheEnd) {
    TempDir dir;
    const ServedFile file(dir.write_pattern_file("a.bin", 70000));
    EXPECT_EQ(file.size(), 70000);
    std::vector<char> buffer(32768);
    struct Case {
        std::int64_t offset;
        std::size_t count;
        std::size_t expected;
    };
    // With 70000 bytes, a read at 65536 has 70000 - 65536 = 4464 left and one at 69999 has a
    // single byte. At the end, or past it (1 << 20 is 1048576), the answer is 0 bytes and no
    // exception.
    for (const Case c : {Case{0, 32768, 32768}, Case{65536, 32768, 4464}, Case{69999, 10, 1},
                         Case{70000, 10, 0}, Case{1 << 20, 10, 0}, Case{12345, 0, 0}}) {
        SCOPED_TRACE(c.offset);
        const std::size_t got = file.read_at(c.offset, std::span(buffer).first(c.count));
        EXPECT_EQ(got, c.expected);
        EXPECT_TRUE(std::string(buffer.data(), got) == pattern_bytes(c.offset, got));
    }
}

TEST(ServedFile, HoldingTheFileKeepsOtherOpensOutUntilItIsClosed) {
    TempDir dir;
    const std::string path = dir.write_pattern_file("a.bin", 10);
    // An optional lets the test destroy the holder at a chosen moment, before the scope ends.
    std::optional<ServedFile> holder(std::in_place, path);
    try {
        ServedFile second(path);
        ADD_FAILURE() << "a second open succeeded";
    } catch (const OpenFailed& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot open file \"" + path +
                      "\". The process cannot access the file because it is being used by "
                      "another process.");
    }
    ServedFile moved = std::move(*holder);  // the lock goes with the descriptor
    // The optional still contains the moved-from object; destroying it must leave the lock in
    // place, which the next open checks by failing.
    holder.reset();
    EXPECT_THROW(ServedFile{path}, OpenFailed);
    moved = ServedFile(dir.write_pattern_file("b.bin", 3));  // assignment closes the old one
    EXPECT_EQ(moved.size(), 3);
    EXPECT_NO_THROW(ServedFile{path});
}

TEST(ServedFile, MissingFileGivesTheSystemTextWithoutItsPeriod) {
    TempDir dir;
    const std::string path = dir.path("gone.bin");
    try {
        ServedFile file(path);
        ADD_FAILURE() << "opened a missing file";
    } catch (const OpenFailed& error) {
        EXPECT_EQ(std::string(error.what()),
                  "Cannot open file \"" + path + "\". No such file or directory");
    }
}

// Nothing but a regular file has a size that stays put: a FIFO, a device or a
// file the system makes up as it is read would all be sent as empty files.
// The FIFO has no writer, so an open that waited for one would never return.
TEST(ServedFile, AnythingButARegularFileCannotBeOpened) {
    TempDir dir;
    const std::string fifo = dir.path("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", dir.path("link-to-zero"));
    // /proc/self/status reports the type of a regular file and a size of 0, so the type alone does
    // not tell it apart.
    for (const std::string& path : {fifo, std::string("/dev/zero"), std::string("/dev/urandom"),
                                    dir.path("link-to-zero"), std::string("/proc/self/status")}) {
        SCOPED_TRACE(path);
        try {
            ServedFile file(path);
            ADD_FAILURE() << "opened as a file of " << file.size() << " bytes";
        } catch (const OpenFailed& error) {
            EXPECT_EQ(std::string(error.what()),
                      "Cannot open file \"" + path + "\". not a regular file");
        }
    }
}

TEST(ServedFile, AbsolutePathIsNormalisedWithoutResolvingLinks) {
    const std::string cwd = std::filesystem::current_path().string();
    TempDir dir;
    const std::string folder = dir.make_directory("real");
    std::filesystem::create_symlink(folder, dir.path("link"));
    // The last case is the one that shows links stay unresolved: following the link would put
    // "real" in place of "link". None of the files named here is created, so the work is done
    // without the final entry existing.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"/a/./b//c/../d.bin", "/a/b/d.bin"},
        {"x/../y.bin", cwd + "/y.bin"},
        {"y.bin", cwd + "/y.bin"},
        {dir.path("link") + "/../f.bin", dir.path("f.bin")},
        {dir.path("link") + "/f.bin", dir.path("link") + "/f.bin"},
    };
    for (const auto& [path, absolute] : cases) {
        EXPECT_EQ(absolute_path_text(path), absolute) << path;
    }
}

}  // namespace
}  // namespace filesend
