// filesend-fetch against filesend-serve, both run as processes on 127.0.0.1.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "base/unique_fd.h"
#include "client/fetch_client.h"
#include "client/fetch_error.h"
#include "tests/support/child_process.h"
#include "tests/support/contains.h"
#include "tests/support/loopback_client.h"
#include "tests/support/ports.h"
#include "tests/support/scripted_server.h"
#include "tests/support/sha256.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/serve/serve_child.h"

namespace filesend {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::ChildProcess;
using test_support::contains;
using test_support::ScriptedServer;
using test_support::ScriptPeer;
using test_support::sha256_of_file;
using test_support::TempDir;
using test_support::write_pattern_file;

constexpr std::int64_t kMiB = 1 << 20;
// Upper limits for a wait, not expected durations: a program that is done sooner ends the wait.
// kStartTime also bounds how long a program may take to stop.
constexpr auto kStartTime = 10s;
constexpr auto kFetchTime = 120s;

// Searches on from one character past each hit, so overlapping hits count as well: "aa" is found
// twice in "aaa".
std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// Lists the folder's direct entries, files and folders alike, in no particular order.
std::vector<fs::path> entries_of(const fs::path& folder) {
    std::vector<fs::path> entries;
    for (const auto& entry : fs::directory_iterator(folder)) entries.push_back(entry.path());
    return entries;
}

// What a finished fetch left behind. An exit code of -1 stands for a fetch that did not end in
// time.
struct FetchRun {
    int exit_code = -1;
    std::string output;
    std::string errors;
};

// Gives each test a temporary folder of its own with separate places for the served files, the
// fetched files and the logs. The programs run with the serve or fetch folder as their working
// directory, so tests can pass bare file names and relative output folders.
class Programs : public ::testing::Test {
protected:
    void SetUp() override {
        for (const fs::path& folder : {serve_dir_, fetch_dir_, log_dir_}) {
            fs::create_directory(folder);
        }
    }

    // Starts the serve program on a free port; a port taken between the
    // look-up and the bind is retried on another one.
    std::unique_ptr<ChildProcess> start_serve(const std::string& file, std::uint16_t& port,
                                              const std::vector<std::string>& extra = {}) {
        return test_support::start_serve_child(
            {FILESEND_SERVE_PATH, serve_dir_, log_dir_, kStartTime}, file, port, extra);
    }

    // SIGTERM must end the service cleanly; a sanitizer report in the serve
    // process also shows up here, as a non-zero exit.
    static void expect_clean_stop(ChildProcess& serve) {
        serve.send_signal(SIGTERM);
        EXPECT_EQ(serve.wait_for_exit(kStartTime), 0) << serve.errors();
    }

    // Starts a fetch and returns without waiting for it, so that a test can run two at once or
    // stop the server in the middle. The caller holds the process and has to wait for it before
    // judging its files.
    std::unique_ptr<ChildProcess> start_fetch(std::uint16_t port, std::vector<std::string> extra,
                                              const fs::path& work_dir) {
        std::vector<std::string> args{"127.0.0.1", "--port", std::to_string(port), "--timeout",
                                      "30"};
        args.insert(args.end(), extra.begin(), extra.end());
        return std::make_unique<ChildProcess>(FILESEND_FETCH_PATH, args, work_dir, log_dir_);
    }

    // Runs one fetch to its end and collects what it printed. An empty work_dir means fetch_dir_.
    // A fetch that runs out of time fails the test here and gives -1, so a later check for exit
    // code 0 fails too.
    FetchRun run_fetch(std::uint16_t port, std::vector<std::string> extra = {},
                       const fs::path& work_dir = {}) {
        auto fetch = start_fetch(port, std::move(extra), work_dir.empty() ? fetch_dir_ : work_dir);
        const auto exit_code = fetch->wait_for_exit(kFetchTime);
        EXPECT_TRUE(exit_code.has_value()) << "fetch did not end in time";
        return {exit_code.value_or(-1), fetch->output(), fetch->errors()};
    }

    // Must stay the first member: the three paths below are built from it, and members are
    // initialized in the order of their declaration.
    TempDir temp_;
    const fs::path serve_dir_ = temp_.path() / "serve";
    const fs::path fetch_dir_ = temp_.path() / "fetch";
    const fs::path log_dir_ = temp_.path() / "logs";
};

TEST_F(Programs, FetchesFilesOfEverySizeAtTheGivenDepth) {
    struct Case {
        const char* name;
        std::int64_t size;
        const char* depth;
    };
    // The empty file has a header but no bytes to ask for. 100,000,000 is 97656.25 times 1024, so
    // the large files do not end on a whole KiB. They are fetched once at depth 1 and once at
    // depth 16, and both must give the same bytes as the source.
    const Case cases[] = {
        {"empty.bin", 0, "16"},
        {"ten.bin", 10, "16"},
        {"hundred-depth1.bin", 100 * 1000 * 1000, "1"},
        {"hundred-depth16.bin", 100 * 1000 * 1000, "16"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        write_pattern_file(serve_dir_ / c.name, c.size);
        std::uint16_t port = 0;
        const auto serve = start_serve(c.name, port);
        ASSERT_TRUE(serve);

        const FetchRun run = run_fetch(port, {"--depth", c.depth});
        ASSERT_EQ(run.exit_code, 0) << run.errors;
        const fs::path received = fetch_dir_ / c.name;
        ASSERT_EQ(static_cast<std::int64_t>(fs::file_size(received)), c.size);
        // The test hashes the source itself, so the checksum the fetch prints is compared with a
        // value the fetch had no part in. The line has the checksum, two spaces and the name.
        const std::string source_sha = sha256_of_file(serve_dir_ / c.name);
        EXPECT_EQ(sha256_of_file(received), source_sha);
        EXPECT_EQ(run.output, source_sha + "  " + c.name + "\n");
        // A finished file must not leave its temporary one beside it.
        EXPECT_FALSE(fs::exists(fetch_dir_ / (std::string(c.name) + ".part")));
        // After END the service keeps serving.
        EXPECT_TRUE(serve->running());
        EXPECT_TRUE(serve->wait_for_output("传输完成...", kStartTime)) << serve->output();
        expect_clean_stop(*serve);
    }
}

TEST_F(Programs, TwoReceiversFetchAtOnceAndTheFileStaysServed) {
    write_pattern_file(serve_dir_ / "shared.bin", 20 * kMiB + 5);
    std::uint16_t port = 0;
    const auto serve = start_serve("shared.bin", port);
    ASSERT_TRUE(serve);
    // Both receivers get the same file name, so each needs a folder of its own.
    fs::create_directory(fetch_dir_ / "one");
    fs::create_directory(fetch_dir_ / "two");

    // Both are started before either is waited for, so the service has to handle the two
    // connections side by side.
    auto one = start_fetch(port, {"--output", "one", "--depth", "1"}, fetch_dir_);
    auto two = start_fetch(port, {"--output", "two"}, fetch_dir_);
    EXPECT_EQ(one->wait_for_exit(kFetchTime), 0) << one->errors();
    EXPECT_EQ(two->wait_for_exit(kFetchTime), 0) << two->errors();
    const std::string source_sha = sha256_of_file(serve_dir_ / "shared.bin");
    EXPECT_EQ(sha256_of_file(fetch_dir_ / "one" / "shared.bin"), source_sha);
    EXPECT_EQ(sha256_of_file(fetch_dir_ / "two" / "shared.bin"), source_sha);
    expect_clean_stop(*serve);
}

// Stops the service while a fetch is under way, then starts it again and lets a second fetch go on
// from the part the first one left.
TEST_F(Programs, ResumesAfterTheServerStoppedHalfway) {
    const std::int64_t size = 100 * kMiB;
    write_pattern_file(serve_dir_ / "big.bin", size);
    std::uint16_t port = 0;
    auto serve = start_serve("big.bin", port);
    ASSERT_TRUE(serve);

    auto fetch = start_fetch(port, {"--depth", "1"}, fetch_dir_);
    const fs::path part = fetch_dir_ / "big.bin.part";
    const auto deadline = std::chrono::steady_clock::now() + kFetchTime;
    // Ends when the part holds 10 MiB, when the fetch ends early or when the time is up. Whether
    // the part exists is asked first because file_size throws for a file that is not there. With
    // 100 MiB to fetch, 10 MiB leaves plenty still to come when the service is stopped.
    while (std::chrono::steady_clock::now() < deadline && fetch->running() &&
           !(fs::exists(part) && fs::file_size(part) >= 10 * kMiB)) {
        std::this_thread::sleep_for(5ms);
    }
    serve->send_signal(SIGTERM);
    EXPECT_EQ(serve->wait_for_exit(kStartTime), 0) << serve->errors();
    ASSERT_NE(fetch->wait_for_exit(kStartTime), 0);
    EXPECT_TRUE(contains(fetch->errors(), "offset")) << fetch->errors();
    EXPECT_FALSE(fs::exists(fetch_dir_ / "big.bin"));
    ASSERT_TRUE(fs::exists(part));
    // Read only after the fetch has been waited for, so that the length no longer grows: the
    // resumed fetch must name exactly this offset.
    const auto kept = static_cast<std::int64_t>(fs::file_size(part));
    EXPECT_GE(kept, 10 * kMiB);
    EXPECT_LT(kept, size);

    // The new service may get another port, and start_serve stores it in the same variable for the
    // second fetch.
    serve = start_serve("big.bin", port);
    ASSERT_TRUE(serve);
    const FetchRun resumed = run_fetch(port, {"--resume"});
    ASSERT_EQ(resumed.exit_code, 0) << resumed.errors;
    // The right checksum alone would not show a resume, since a fetch that started again from zero
    // would reach it too. The offset in the message tells the two apart.
    EXPECT_TRUE(contains(resumed.errors, "resuming at " + std::to_string(kept))) << resumed.errors;
    const std::string source_sha = sha256_of_file(serve_dir_ / "big.bin");
    EXPECT_EQ(sha256_of_file(fetch_dir_ / "big.bin"), source_sha);
    EXPECT_EQ(resumed.output, source_sha + "  big.bin\n");
    EXPECT_FALSE(fs::exists(part));
    expect_clean_stop(*serve);
}

// One byte too many is the smallest excess, so a comparison that is off by one would show here.
TEST_F(Programs, ResumeRefusesAPartLongerThanTheFile) {
    write_pattern_file(serve_dir_ / "small.bin", 1000);
    write_pattern_file(fetch_dir_ / "small.bin.part", 1001);
    std::uint16_t port = 0;
    const auto serve = start_serve("small.bin", port);
    ASSERT_TRUE(serve);
    const FetchRun run = run_fetch(port, {"--resume"});
    EXPECT_NE(run.exit_code, 0);
    EXPECT_TRUE(contains(run.errors,
                         "Size mismatch: small.bin.part holds 1001 bytes, the file on "
                         "the server has 1000"))
        << run.errors;
    EXPECT_FALSE(fs::exists(fetch_dir_ / "small.bin"));
    expect_clean_stop(*serve);
}

TEST_F(Programs, RefusesHostileHeadersWithoutWritingAnything) {
    struct Case {
        const char* what;
        std::string header;
        std::string says;
    };
    const Case cases[] = {
        {"parent folder", "10|../x", "Refusing the file name \"../x\""},
        {"subfolder", "10|a/b", "Refusing the file name \"a/b\""},
        {"backslash", "10|..\\x", "it holds a path separator"},
        {"dot dot", "10|..", "it names a folder"},
        {"empty", "10|", "it is empty"},
        {"control", "10|a\x1b]0;b",
         "\"a\\x1B]0;b\" sent by the server: it holds a control character"},
        {"no bar", "10", "no '|'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case has a folder of its own, so whatever is found in it was written by that case's
        // fetch.
        const fs::path folder = fetch_dir_ / c.what;
        fs::create_directory(folder);
        // Plays a server that goes along with the fetch: after the header it answers each line
        // except END with the 10 bytes the header promised. A fetch that accepted the name could
        // therefore finish its file, and the empty folder shows that the name was refused.
        ScriptedServer server([&](ScriptPeer& peer) {
            if (peer.read_line() != "BEGIN") return;
            peer.send(c.header + "\r\n");
            while (const auto line = peer.read_line()) {
                if (*line != "END") peer.send(std::string(10, 'z'));
            }
        });
        const FetchRun run = run_fetch(server.port(), {}, folder);
        EXPECT_NE(run.exit_code, 0);
        EXPECT_TRUE(contains(run.errors, c.says)) << run.errors;
        EXPECT_TRUE(entries_of(folder).empty());
        // From the case's folder, "../x" would lead to x right here in fetch_dir_, where the check
        // of the folder itself would not see it.
        EXPECT_FALSE(fs::exists(fetch_dir_ / "x"));
        EXPECT_FALSE(fs::exists(fetch_dir_ / "x.part"));
    }
}

// The same kind of name that is refused without --output is accepted when a folder is given,
// because only its last component is used: "../../x" becomes inside/x.
TEST_F(Programs, AFolderOutputTakesOnlyTheNamesLastComponent) {
    const fs::path folder = fetch_dir_ / "inside";
    fs::create_directory(folder);
    ScriptedServer server(test_support::file_server_script("../../x", "0123456789"));
    const FetchRun run = run_fetch(server.port(), {"--output", "inside"});
    ASSERT_EQ(run.exit_code, 0) << run.errors;
    EXPECT_EQ(test_support::read_file(folder / "x"), "0123456789");
    EXPECT_EQ(entries_of(folder).size(), 1u);
    // Only the folder "inside" may be here, so nothing was written one level up. Two levels up
    // from it is temp_.path(), where "../../x" taken literally would have put the file.
    EXPECT_EQ(entries_of(fetch_dir_).size(), 1u);
    EXPECT_FALSE(fs::exists(temp_.path() / "x"));
}

TEST_F(Programs, ServeStopsOnSignalsAndExitsZero) {
    write_pattern_file(serve_dir_ / "data.bin", 70000);
    for (const int signal : {SIGTERM, SIGINT}) {
        SCOPED_TRACE(signal);
        std::uint16_t port = 0;
        const auto serve = start_serve("data.bin", port);
        ASSERT_TRUE(serve);
        // An idle receiver whose connection thread waits for a line.
        FetchClient idle("127.0.0.1", port);
        // Bounds the fetch below, so that a connection left open without an answer cannot hold up
        // the test.
        idle.set_receive_timeout(5s);
        idle.begin();

        serve->send_signal(signal);
        EXPECT_EQ(serve->wait_for_exit(kStartTime), 0) << serve->errors();
        // The exit must have closed the connection that was already open, and the next line shows
        // that no new one is taken either.
        EXPECT_THROW(idle.fetch(0, 32768, 1, [](std::int64_t, std::span<const char>) {}),
                     FetchError);
        EXPECT_THROW(FetchClient("127.0.0.1", port), FetchError);
        // Into a file the display prints plain lines, never redraws.
        EXPECT_FALSE(contains(serve->output(), "\r")) << serve->output();
        EXPECT_TRUE(contains(serve->output(), "准备传输...")) << serve->output();
    }
}

// Two fetches one after the other, each into its own folder, show that the END of one receiver
// does not stop the service for the next.
TEST_F(Programs, ServeServesEveryReceiverInTurnUntilStopped) {
    write_pattern_file(serve_dir_ / "turns.bin", 3 * kMiB + 7);
    std::uint16_t port = 0;
    const auto serve = start_serve("turns.bin", port);
    ASSERT_TRUE(serve);
    const std::string source_sha = sha256_of_file(serve_dir_ / "turns.bin");
    for (const char* folder : {"first", "second"}) {
        SCOPED_TRACE(folder);
        fs::create_directory(fetch_dir_ / folder);
        const FetchRun run = run_fetch(port, {"--output", folder});
        ASSERT_EQ(run.exit_code, 0) << run.errors;
        EXPECT_EQ(sha256_of_file(fetch_dir_ / folder / "turns.bin"), source_sha);
        EXPECT_TRUE(serve->running());
    }
    expect_clean_stop(*serve);
    // Read after the service has exited, so that its last lines are in it as well.
    const std::string output = serve->output();
    EXPECT_EQ(count_of(output, "传输完成..."), 2u) << output;
    // Each receiver's coming and going, with what it was sent.
    EXPECT_EQ(count_of(output, " 127.0.0.1:"), 4u) << output;
    EXPECT_EQ(count_of(output, " connected\n"), 2u) << output;
    // The 7 bytes over 3 MiB vanish in the rounding to one decimal.
    EXPECT_EQ(count_of(output, " ended with END, sent 3.0 MiB in "), 2u) << output;
    EXPECT_FALSE(contains(output, "传输取消...")) << output;
    // Events in the order they happened: the stop comes last.
    EXPECT_LT(output.rfind("传输完成..."), output.find("Stopping")) << output;
}

// A fetch with --no-end comes first and gets its whole file, yet the service must stay up. Only
// the second fetch, which sends END, may make it exit, and no signal is sent.
TEST_F(Programs, ServeOnceExitsAfterTheFirstReceiversEnd) {
    write_pattern_file(serve_dir_ / "once.bin", 100000);
    const std::uint16_t port = test_support::free_port();
    ChildProcess serve(FILESEND_SERVE_PATH, {"once.bin", "--port", std::to_string(port), "--once"},
                       serve_dir_, log_dir_);
    ASSERT_TRUE(serve.wait_for_output("Serving on port", kStartTime)) << serve.errors();
    // A receiver that leaves without END does not count.
    fs::create_directory(fetch_dir_ / "no-end");
    const FetchRun without_end = run_fetch(port, {"--no-end", "--output", "no-end"});
    ASSERT_EQ(without_end.exit_code, 0) << without_end.errors;
    // Waits until the service has noticed the first receiver's leaving. Without this, the check
    // that it still runs could pass merely because it came too early.
    ASSERT_TRUE(serve.wait_for_output("closed the connection", kStartTime)) << serve.output();
    EXPECT_TRUE(serve.running());

    const FetchRun run = run_fetch(port);
    ASSERT_EQ(run.exit_code, 0) << run.errors;
    EXPECT_EQ(sha256_of_file(fetch_dir_ / "once.bin"), sha256_of_file(serve_dir_ / "once.bin"));
    EXPECT_EQ(serve.wait_for_exit(kStartTime), 0) << serve.errors();
}

// Exit code 2 marks a command line that is refused, while failures to start with a well-formed one
// give 1. The file named in each run exists, so it cannot be the cause.
TEST_F(Programs, ServeRefusesPortAndAddressTextsWithUsageExit) {
    write_pattern_file(serve_dir_ / "data.bin", 10);
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    // "9925x" begins with a usable number, so a reader that stopped at the first other character
    // would take it as 9925. It is tried with the long and the short option, and a like text with
    // the equals sign. 70000 cut to 16 bits would be 4464, a valid port, so the range has to be
    // checked before the number is narrowed.
    const Case cases[] = {
        {{"--port", "abc"}, "filesend-serve: The port must be a number: abc\n"},
        {{"--port", "9925x"}, "filesend-serve: The port must be a number: 9925x\n"},
        {{"-p", "9925x"}, "filesend-serve: The port must be a number: 9925x\n"},
        {{"--port=9930x"}, "filesend-serve: The port must be a number: 9930x\n"},
        {{"--port", "0"}, "filesend-serve: Port 0 is outside 1 to 65535\n"},
        {{"--port", "70000"}, "filesend-serve: Port 70000 is outside 1 to 65535\n"},
        {{"--frobnicate"}, "Usage: filesend-serve FILE"},
        {{"--bind", "localhost"}, "filesend-serve: 'localhost' is not an IPv4 address\n"},
        {{"-b", "300.1.1.1"}, "filesend-serve: '300.1.1.1' is not an IPv4 address\n"},
        {{"--bind", "255.255.255.255"},
         "filesend-serve: '255.255.255.255' is a broadcast address: nothing can connect to it\n"},
        {{"--bind", "127.255.255.255"},
         "filesend-serve: '127.255.255.255' is a broadcast address: nothing can connect to it\n"},
        {{"--bind", "224.0.0.1"},
         "filesend-serve: '224.0.0.1' is a multicast address: nothing can connect to it\n"},
        {{"--bind", "239.255.255.250"},
         "filesend-serve: '239.255.255.250' is a multicast address: nothing can connect to it\n"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> args{"data.bin"};
        args.insert(args.end(), c.args.begin(), c.args.end());
        // The last argument is the text being refused, or the unknown option itself.
        SCOPED_TRACE(args.back());
        ChildProcess serve(FILESEND_SERVE_PATH, args, serve_dir_, log_dir_);
        EXPECT_EQ(serve.wait_for_exit(kStartTime), 2);
        EXPECT_TRUE(contains(serve.errors(), c.says)) << serve.errors();
        EXPECT_TRUE(serve.output().empty()) << serve.output();
    }
}

// The addresses of the "  ADDRESS port N" lines that say where receivers can
// connect, in order.
std::vector<std::string> connect_addresses(const std::string& output, std::uint16_t port) {
    const std::string tail = " port " + std::to_string(port);
    std::vector<std::string> addresses;
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (!line.ends_with(tail)) continue;
        line.resize(line.size() - tail.size());
        addresses.push_back(line.substr(line.rfind(' ') + 1));
    }
    return addresses;
}

TEST_F(Programs, ServeBoundToOneAddressTellsReceiversThatAddressOnly) {
    write_pattern_file(serve_dir_ / "bound.bin", 10);
    std::uint16_t port = 0;
    const auto serve = start_serve("bound.bin", port, {"--bind", "127.0.0.1"});
    ASSERT_TRUE(serve);
    // The output of a running program grows as it is read, so the test waits for a complete line
    // with the port, its line break included, before it looks for addresses.
    ASSERT_TRUE(serve->wait_for_output(" port " + std::to_string(port) + "\n", kStartTime));
    EXPECT_EQ(connect_addresses(serve->output(), port), std::vector<std::string>{"127.0.0.1"})
        << serve->output();

    // The address shown must also work: the fetch connects to 127.0.0.1.
    const FetchRun run = run_fetch(port);
    EXPECT_EQ(run.exit_code, 0) << run.errors;
    expect_clean_stop(*serve);
}

// Lowers this process's soft limit of open descriptors while it lives, so
// that a child started meanwhile starts with the low limit.
class LowSoftDescriptorLimit {
public:
    // Lowers only the soft limit and leaves the hard one, which is what allows the destructor to
    // raise it again without special rights. The minimum keeps a limit that is already below
    // `soft` from being raised.
    explicit LowSoftDescriptorLimit(rlim_t soft) {
        EXPECT_EQ(::getrlimit(RLIMIT_NOFILE, &saved_), 0);
        rlimit lowered = saved_;
        lowered.rlim_cur = std::min(soft, saved_.rlim_cur);
        EXPECT_EQ(::setrlimit(RLIMIT_NOFILE, &lowered), 0);
    }
    ~LowSoftDescriptorLimit() { ::setrlimit(RLIMIT_NOFILE, &saved_); }
    // A copy would put the old limit back as soon as the first of the two ended, while the other
    // still counted on the low one.
    LowSoftDescriptorLimit(const LowSoftDescriptorLimit&) = delete;
    LowSoftDescriptorLimit& operator=(const LowSoftDescriptorLimit&) = delete;

private:
    rlimit saved_{};
};

// Started under a soft limit of 64 descriptors, the program still answers a
// class of 100 receivers at once: it takes the hard limit.
TEST_F(Programs, ServeAnswersMoreReceiversAtOnceThanItsSoftDescriptorLimit) {
    constexpr std::size_t kReceivers = 100;
    rlimit limit{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &limit), 0);
    // The child cannot go past the hard limit it inherits. Below 400, four descriptors for each
    // receiver, the test is skipped rather than failed.
    if (limit.rlim_max < 4 * kReceivers) GTEST_SKIP() << "the hard limit is too low";
    write_pattern_file(serve_dir_ / "class.bin", 10);
    std::uint16_t port = 0;
    std::unique_ptr<ChildProcess> serve;
    {
        // Ends with this block, right after the start: the 100 connections below are descriptors
        // of the test's own process and would not fit under a limit of 64 either.
        const LowSoftDescriptorLimit low(64);
        serve = start_serve("class.bin", port);
    }
    ASSERT_TRUE(serve);

    std::vector<test_support::LoopbackClient> receivers;
    // Every receiver connects and sends BEGIN before the first answer is read, so the service has
    // all 100 connections open at once.
    for (std::size_t i = 0; i < kReceivers; ++i) {
        receivers.emplace_back(port, 5s).send("BEGIN\r\n");
    }
    const std::string header = "10|class.bin\r\n";
    std::size_t answered = 0;
    // Stops at the first receiver left waiting: each would wait the timeout.
    while (answered < kReceivers && receivers[answered].receive(header.size()).bytes == header) {
        ++answered;
    }
    EXPECT_EQ(answered, kReceivers);
    // Closes the test's connections before the service is told to stop.
    receivers.clear();
    expect_clean_stop(*serve);
}

TEST_F(Programs, ServeReportsStartFailuresNamingThePathOrThePort) {
    write_pattern_file(serve_dir_ / "data.bin", 10);
    write_pattern_file(serve_dir_ / "locked.bin", 10);
    fs::create_directory(serve_dir_ / "folder");
    ASSERT_EQ(::mkfifo((serve_dir_ / "fifo").c_str(), 0600), 0);
    // The lock belongs to this open descriptor and lasts until the end of the test, so the program
    // finds the file locked when it tries. LOCK_NB makes a lock that cannot be had fail at once
    // instead of waiting, and O_CLOEXEC keeps the descriptor out of the child.
    const UniqueFd locked(::open((serve_dir_ / "locked.bin").c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(::flock(locked.get(), LOCK_EX | LOCK_NB), 0);

    // Keeps its port taken for the whole test, so that the last case finds it in use.
    const test_support::ListeningSocket busy;
    const std::string busy_port = std::to_string(busy.port());

    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const Case cases[] = {
        {{"missing.bin"}, "filesend-serve: cannot serve 'missing.bin': no such file\n"},
        {{"folder"}, "filesend-serve: cannot serve 'folder': is a folder\n"},
        {{"locked.bin"},
         "filesend-serve: 'locked.bin' is being served by another program (locked)\n"},
        {{"fifo"}, "filesend-serve: cannot serve 'fifo': not a regular file\n"},
        {{"/dev/zero"}, "filesend-serve: cannot serve '/dev/zero': not a regular file\n"},
        {{"data.bin", "--port", busy_port},
         "filesend-serve: port " + busy_port + " is already in use\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0] + (c.args.size() > 2 ? " " + c.args[2] : ""));
        ChildProcess serve(FILESEND_SERVE_PATH, c.args, serve_dir_, log_dir_);
        const auto exit_code = serve.wait_for_exit(kStartTime);
        // Opening a FIFO to read can wait for a writer that never comes, and /dev/zero never ends.
        // A program stuck on either would show here as one without an exit code.
        ASSERT_TRUE(exit_code.has_value());
        EXPECT_EQ(*exit_code, 1);
        // The whole text is compared, so the one line naming the cause must be all that is
        // printed.
        EXPECT_EQ(serve.errors(), c.says);
    }
}

// Another program rewrites the served file in place between two chunk
// requests, ignoring the lock: the second chunk is never sent, so that no
// receiver can put together a file that mixes the two versions.
TEST_F(Programs, ServeEndsAReceiverWhoseFileChangedAndSaysSo) {
    const fs::path path = serve_dir_ / "data.bin";
    write_pattern_file(path, 100000);
    // Far back, so that the rewrite moves the times even within one clock tick.
    const timespec long_ago[2] = {{946684800, 0}, {946684800, 0}};
    // Done before the service starts, so that the old times are the ones it finds on the file.
    ASSERT_EQ(::utimensat(AT_FDCWD, path.c_str(), long_ago, 0), 0);
    std::uint16_t port = 0;
    const auto serve = start_serve("data.bin", port);
    ASSERT_TRUE(serve);

    FetchClient receiver("127.0.0.1", port);
    receiver.set_receive_timeout(5s);
    receiver.begin();
    int chunks = 0;
    // Both fetches below use this counter, so if it still stands at 1 after the second, no chunk
    // of the changed file was handed on.
    const auto count = [&chunks](std::int64_t, std::span<const char>) { ++chunks; };
    receiver.fetch(0, 32768, 1, count);
    ASSERT_EQ(chunks, 1);
    {
        // Opened without O_TRUNC and written in the middle: bytes 50000 to 50999 change while the
        // file stays 100000 bytes long, so its length gives no sign of the change. The place lies
        // past the first chunk, which the receiver already has.
        const UniqueFd writer(::open(path.c_str(), O_WRONLY | O_CLOEXEC));
        const std::string other(1000, 'x');
        ASSERT_EQ(::pwrite(writer.get(), other.data(), other.size(), 50000), 1000);
    }
    EXPECT_THROW(receiver.fetch(32768, 65536, 1, count), FetchError);
    EXPECT_EQ(chunks, 1);

    // 32768 bytes are 32.0 KiB, so the report counts the first chunk and nothing of the second.
    EXPECT_TRUE(serve->wait_for_output(
        "failed: The file changed while it was served, sent 32.0 KiB", kStartTime))
        << serve->output();
    // Only this receiver's connection ends; the service itself goes on and must still stop
    // cleanly.
    EXPECT_TRUE(serve->running());
    expect_clean_stop(*serve);
}

}  // namespace
}  // namespace filesend
