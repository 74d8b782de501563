// filesend-serve as a child process on every platform, with a receiver over
// loopback: the bytes it sends, the stop requests of the platform, and its
// output into a file.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "base/version.h"
#include "tests/support/child_process.h"
#include "tests/support/contains.h"
#include "tests/support/loopback_client.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/serve/serve_child.h"
#include "tests/tools/serve/serve_stop_events.h"

namespace filesend {

// Names the row in the test's name instead of dumping its bytes.
void PrintTo(const ServeStopEvent& event, std::ostream* out) { *out << event.name; }

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::ChildProcess;
using test_support::contains;
using test_support::LoopbackClient;
using test_support::pattern_bytes;

constexpr auto kStartTime = 10s;
// The service waits up to 5 s for its connections; a stop may take that and a little more.
constexpr auto kStopTime = 8s;
constexpr std::size_t kChunk = 32768;
// A name with characters outside every ANSI code page of the West, to show
// that the argument reaches the program whole.
const std::string kFileName = "数据 file.bin";

// A path from UTF-8 text on every platform (a plain string is read in the
// ANSI code page on Windows).
fs::path utf8_path(const std::string& text) {
    return fs::path(std::u8string(text.begin(), text.end()));
}

// The header line up to its CR LF; what came when the stream ended early.
std::string read_header(LoopbackClient& client) {
    constexpr std::size_t kLongestHeader = 1024;
    std::string header;
    while (!header.ends_with("\r\n") && header.size() < kLongestHeader) {
        const test_support::ReadResult got = client.receive(1);
        if (got.bytes.empty()) break;
        header += got.bytes;
    }
    return header;
}

class ServeProgram : public ::testing::Test {
protected:
    void SetUp() override {
        for (const fs::path& folder : {serve_dir_, log_dir_}) fs::create_directory(folder);
    }

    // Starts the serve program on a free port; a port taken between the
    // look-up and the bind is retried on another one.
    std::unique_ptr<ChildProcess> start_serve(std::size_t size, std::uint16_t& port,
                                              const std::vector<std::string>& extra = {}) {
        std::ofstream(serve_dir_ / utf8_path(kFileName), std::ios::binary)
            << pattern_bytes(0, size);
        return test_support::start_serve_child(
            {FILESEND_SERVE_PATH, serve_dir_, log_dir_, kStartTime}, kFileName, port, extra);
    }

    test_support::TempDir temp_;
    const fs::path serve_dir_ = temp_.path() / "serve";
    const fs::path log_dir_ = temp_.path() / "logs";
};

TEST_F(ServeProgram, AReceiverGetsEveryByteAndOnceEndsTheProgramAfterItsEnd) {
    const std::size_t size = 3 * kChunk + 1234;
    std::uint16_t port = 0;
    const auto serve = start_serve(size, port, {"--once"});
    ASSERT_TRUE(serve);

    LoopbackClient receiver(port);
    receiver.send_line("BEGIN");
    const std::string header = read_header(receiver);
    EXPECT_TRUE(header.starts_with(std::to_string(size) + "|")) << header;
    EXPECT_TRUE(header.ends_with("\r\n")) << header;
    for (std::size_t offset = 0; offset < size; offset += kChunk) {
        SCOPED_TRACE(offset);
        receiver.send_line(std::to_string(offset));
        const std::size_t length = std::min(kChunk, size - offset);
        const test_support::ReadResult chunk = receiver.receive(length);
        ASSERT_EQ(chunk.bytes.size(), length);
        EXPECT_TRUE(chunk.bytes == pattern_bytes(static_cast<std::int64_t>(offset), length));
    }
    receiver.send_line("END");
    receiver.close();

    EXPECT_EQ(serve->wait_for_exit(kStopTime), 0) << serve->errors();
    const std::string output = serve->output();
    // UTF-8 into a file, as on a console, and plain lines only.
    EXPECT_TRUE(contains(output, "准备传输...")) << output;
    EXPECT_TRUE(contains(output, "传输完成...")) << output;
    EXPECT_TRUE(contains(output, " ended with END, sent ")) << output;
    EXPECT_FALSE(contains(output, "\r")) << output;
    EXPECT_TRUE(serve->errors().empty()) << serve->errors();
}

// Receivers are told apart by the address they connect from: 127.0.0.1 and
// 127.0.0.2 are both this machine.
TEST_F(ServeProgram, OnlyReceiversOnTheAllowListAreServedAndTheOthersAreCounted) {
    std::uint16_t port = 0;
    const auto serve =
        start_serve(kChunk, port, {"--allow", "127.0.0.2/32", "--allow", "10.0.0.0/8"});
    ASSERT_TRUE(serve);
    for (int attempt = 0; attempt < 3; ++attempt) {
        LoopbackClient outsider(port, 1);
        EXPECT_TRUE(outsider.ends_silently(5s));
    }
    LoopbackClient insider(port, 2);
    insider.send_line("BEGIN");
    EXPECT_TRUE(read_header(insider).starts_with(std::to_string(kChunk) + "|"));
    insider.close();

    // Counted, in one line or a few, never one line per receiver.
    EXPECT_TRUE(serve->wait_for_output("Refused 3 receivers not on the allow list so far", 5s))
        << serve->output();
    EXPECT_FALSE(contains(serve->output(), "127.0.0.1:")) << serve->output();
    EXPECT_TRUE(contains(serve->output(), "127.0.0.2:")) << serve->output();
}

// Fetches the chunks [from, to) of a file of `size` bytes; false at the
// first chunk that does not come whole and as served.
bool fetch_chunks(LoopbackClient& receiver, std::size_t from, std::size_t to, std::size_t size) {
    for (std::size_t offset = from; offset < to; offset += kChunk) {
        receiver.send_line(std::to_string(offset));
        const std::size_t length = std::min(kChunk, size - offset);
        if (receiver.receive(length).bytes !=
            pattern_bytes(static_cast<std::int64_t>(offset), length)) {
            return false;
        }
    }
    return true;
}

// With --once the program ends with the offer: one receiver's END while
// another is mid-way leaves it serving until the other has ended too.
TEST_F(ServeProgram, OnceWaitsForAReceiverStillMidWay) {
    const std::size_t size = 6 * kChunk + 99;
    std::uint16_t port = 0;
    const auto serve = start_serve(size, port, {"--once"});
    ASSERT_TRUE(serve);
    LoopbackClient first(port);
    LoopbackClient second(port);
    for (LoopbackClient* receiver : {&first, &second}) {
        receiver->send_line("BEGIN");
        ASSERT_TRUE(read_header(*receiver).starts_with(std::to_string(size) + "|"));
    }
    ASSERT_TRUE(fetch_chunks(second, 0, 3 * kChunk, size));
    ASSERT_TRUE(fetch_chunks(first, 0, size, size));
    first.send_line("END");
    first.close();
    ASSERT_TRUE(serve->wait_for_output(" ended with END, sent ", kStopTime)) << serve->output();

    EXPECT_TRUE(fetch_chunks(second, 3 * kChunk, size, size)) << serve->output();
    EXPECT_TRUE(serve->running());
    second.send_line("END");
    second.close();
    EXPECT_EQ(serve->wait_for_exit(kStopTime), 0) << serve->errors();
}

class ServeStop : public ServeProgram, public ::testing::WithParamInterface<ServeStopEvent> {};

TEST_P(ServeStop, EndsItWithItsExitCodeAndEndsItsReceivers) {
    const ServeStopEvent& stop = GetParam();
    std::uint16_t port = 0;
    const auto serve = start_serve(70000, port);
    ASSERT_TRUE(serve);
    // An idle receiver whose connection thread waits for a line.
    LoopbackClient idle(port);
    idle.send_line("BEGIN");
    ASSERT_TRUE(read_header(idle).starts_with("70000|"));

    if (!serve->send_signal(stop.signal)) GTEST_SKIP() << stop.cannot_send;
    EXPECT_EQ(serve->wait_for_exit(kStopTime), stop.exit_code) << serve->errors();
    EXPECT_TRUE(idle.ends_silently(kStopTime));
    EXPECT_THROW(LoopbackClient{port}, std::runtime_error);
    EXPECT_TRUE(contains(serve->output(), "Stopping: waiting for the connections to end."))
        << serve->output();
}

INSTANTIATE_TEST_SUITE_P(OfThisPlatform, ServeStop, ::testing::ValuesIn(serve_stop_events()),
                         [](const auto& info) { return info.param.name; });

TEST_F(ServeProgram, AnswersVersionAndUsageErrors) {
    struct Case {
        std::vector<std::string> args;
        int exit_code;
        std::string output;
        std::string errors;
    };
    const Case cases[] = {
        {{"--version"}, 0, "filesend-serve " FILESEND_VERSION "\n", ""},
        {{"x.bin", "--port", "abc"}, 2, "", "filesend-serve: The port must be a number: abc\n"},
        {{"x.bin", "--bind", "127.255.255.255"},
         2,
         "",
         "filesend-serve: '127.255.255.255' is a broadcast address: nothing can connect to it\n"},
        {{"x.bin", "--allow", "10.0.0.0/33"},
         2,
         "",
         "filesend-serve: '10.0.0.0/33' has no mask of 0 to 32 bits after its '/'\n"},
        {{"x.bin", "--allow", "127.0.0.1", "--allow", "10.1.2.3/8"},
         2,
         "",
         "filesend-serve: '10.1.2.3/8' has address bits past its mask: the range is "
         "10.0.0.0/8\n"},
        {{"x.bin", "--frobnicate"}, 2, "", "Usage: filesend-serve FILE"},
        {{}, 2, "", "Usage: filesend-serve FILE"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args.empty() ? "no arguments" : c.args.back());
        ChildProcess serve(FILESEND_SERVE_PATH, c.args, serve_dir_, log_dir_);
        EXPECT_EQ(serve.wait_for_exit(kStartTime), c.exit_code);
        EXPECT_EQ(serve.output(), c.output);
        EXPECT_TRUE(contains(serve.errors(), c.errors)) << serve.errors();
    }
}

}  // namespace
}  // namespace filesend
