// filesend-fetch with its standard descriptors closed or unwritable: the
// protocol stays clean and a checksum that cannot be written is a failure.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/ioctl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "tests/tools/fetch/fetch_program_fixture.h"

namespace filesend {
namespace {

using namespace fetch_test;

bool is_request_line(const std::string& line) {
    return line == "BEGIN" || line == "END" ||
           (!line.empty() && std::all_of(line.begin(), line.end(),
                                         [](unsigned char c) { return std::isdigit(c) != 0; }));
}

// A closed standard descriptor is the lowest free one: the socket would take
// its place and receive the progress text or the file's bytes.
TEST_F(FetchProgram, ClosedStandardDescriptorsNeverReachTheServer) {
    const std::string offered = pattern_bytes(0, 200000);
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* script;
        int exit_code;
        bool writes_file;
    };
    const Case cases[] = {
        {"standard error closed", {}, "exec \"$0\" \"$@\" 2>&-", 0, true},
        // Without standard output the checksum cannot be given: the file is
        // complete, the run still fails.
        {"all three closed", {}, "exec \"$0\" \"$@\" <&- >&- 2>&-", 1, true},
        {"standard output closed, bytes to standard output",
         {"--output", "-"},
         "exec \"$0\" \"$@\" >&-",
         1,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(work_);
        fs::create_directory(work_);
        std::vector<std::string> heard;
        FetchRun run;
        {
            ScriptedServer server(
                file_server_script(
                    "big.bin", test_support::content_of(offered), {},
                    test_support::AfterStop::close,
                    {.on_line = [&](const std::string& line) { heard.push_back(line); }}),
                2s);
            run = finish(*start_fetch_in_shell(server.port(), c.args, c.script));
        }
        EXPECT_EQ(run.exit_code, c.exit_code) << run.errors;
        for (const std::string& line : heard) {
            EXPECT_TRUE(is_request_line(line)) << printable_text(line.substr(0, 80));
        }
        if (c.writes_file) {
            EXPECT_TRUE(fs::exists(work_ / "big.bin") &&
                        test_support::read_file(work_ / "big.bin") == offered);
        } else {
            EXPECT_TRUE(contains(run.errors, "standard output")) << run.errors;
        }
    }
}

// The checksum is what the user checks the file with: losing it is a
// failure with a message, and the file stays complete.
TEST_F(FetchProgram, AChecksumThatCannotBeWrittenIsAFailure) {
    const std::string offered = pattern_bytes(0, 200000);
    struct Case {
        const char* what;
        std::vector<std::string> args;
        const char* script;
        bool says;  // whether standard error can carry the message
    };
    const Case cases[] = {
        {"standard output full", {}, "\"$0\" \"$@\" >/dev/full; echo \"exit $?\" >&2", true},
        {"standard output closed", {}, "\"$0\" \"$@\" >&-; echo \"exit $?\" >&2", true},
        {"standard output's reader gone", {}, "(\"$0\" \"$@\"; echo \"exit $?\" >&2) | true", true},
        {"bytes to standard output, standard error full",
         {"--output", "-"},
         "\"$0\" \"$@\" >/dev/null 2>/dev/full; echo \"exit $?\" >&2",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(work_);
        fs::create_directory(work_);
        ScriptedServer server(file_server_script("big.bin", offered));
        const FetchRun run = finish(*start_fetch_in_shell(server.port(), c.args, c.script));
        EXPECT_TRUE(contains(run.errors, "exit 1\n")) << run.errors;
        if (c.says) {
            EXPECT_TRUE(contains(run.errors, "filesend-fetch: ") &&
                        contains(run.errors, "checksum"))
                << run.errors;
            EXPECT_TRUE(test_support::read_file(work_ / "big.bin") == offered);
        }
    }
}

// Bytes from a FIFO opened without waiting for its writer: reads `count`
// (whole pages, so that the pages left in it are whole too) within the time.
std::int64_t read_from_fifo(int fd, std::int64_t count) {
    std::int64_t got = 0;
    char page[4096];
    const auto deadline = std::chrono::steady_clock::now() + kFetchTime;
    while (got < count && std::chrono::steady_clock::now() < deadline) {
        const ssize_t n = ::read(fd, page, sizeof page);
        if (n > 0) {
            got += n;
        } else {
            std::this_thread::sleep_for(1ms);  // no writer yet, or nothing to read yet
        }
    }
    return got;
}

// A reader of -o - that stops: the message counts every byte the output
// took, also those of a write the reader's going cut short.
TEST_F(FetchProgram, StandardOutputThatStopsIsCountedToTheByte) {
    const std::string offered = pattern_bytes(0, 8 << 20);
    const fs::path fifo = temp_.path() / "reader";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    UniqueFd reader(::open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC));
    ASSERT_TRUE(reader.valid());
    ScriptedServer server(file_server_script("big.bin", offered));
    const auto fetch = start_fetch_in_shell(server.port(), {"--output", "-"},
                                            "exec \"$0\" \"$@\" >'" + fifo.string() + "'");
    // Past two whole buffers of the fetch, in the middle of the third.
    constexpr std::int64_t kRead = 736 * 4096;
    ASSERT_EQ(read_from_fifo(reader.get(), kRead), kRead);
    // The fetch fills the FIFO and waits in its write: what the FIFO holds
    // then is what it took and the reader never got.
    const int capacity = ::fcntl(reader.get(), F_GETPIPE_SZ);
    ASSERT_GT(capacity, 0);
    int held = 0;
    const auto deadline = std::chrono::steady_clock::now() + 10s;
    while ((::ioctl(reader.get(), FIONREAD, &held) != 0 || held < capacity) &&
           std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_EQ(held, capacity);
    reader.reset();
    const FetchRun run = finish(*fetch);
    EXPECT_EQ(run.exit_code, 1) << run.errors;
    EXPECT_TRUE(contains(run.errors,
                         "; " + std::to_string(kRead + held) + " bytes went to standard output"))
        << run.errors;
}

}  // namespace
}  // namespace filesend
