// What filesend-fetch tells the user when a fetch cannot go on: the cause in
// plain words, and the way on only where there is one.

#include <gtest/gtest.h>
#include <signal.h>

#include <atomic>
#include <cctype>

#include "service/file_service.h"
#include "tests/tools/fetch/fetch_program_fixture.h"

namespace filesend {
namespace {

using namespace fetch_test;
using test_support::ScriptPeer;

// A connection that ends mid-transfer is tried once more at the same offset.
// When the sender ends that one too without a byte, it can no longer give
// the file it announced: the file changed there (or only its permissions or
// names did, which cannot be told apart), so the part is never continued
// and the message says how to start over. A connection that merely broke
// keeps its part for --resume, never advised away.
TEST_F(FetchProgram, ASenderThatCanNoLongerGiveTheFileSaysSo) {
    const std::string offered = pattern_bytes(0, 200000);
    const std::int64_t kept = 3 * 32768;
    const std::string holds = "big.bin.part holds the first " + std::to_string(kept) + " bytes";
    struct Case {
        const char* what;
        bool probe_gets_the_chunk;
        std::string says;
    };
    const Case cases[] = {
        {"the file changed on the sender", false,
         "; the file changed on the sender (or can no longer be read there) since this fetch "
         "began; " +
             holds +
             " of the version that changed and is never continued: once the sender serves the "
             "file again, remove it and big.bin.part.size to start over\n"},
        {"the connection broke", true,
         holds + ": run the same command with --resume to go on from there\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(work_);
        fs::create_directory(work_);
        std::vector<std::string> probe_heard;
        FetchRun run;
        {
            int connection = 0;
            const auto first = file_server_script("big.bin", test_support::content_of(offered),
                                                  kept, test_support::AfterStop::close);
            const auto probe = file_server_script(
                "big.bin", test_support::content_of(offered), {}, test_support::AfterStop::close,
                {.on_line = [&](const std::string& line) { probe_heard.push_back(line); }});
            ScriptedServer server(
                [&](ScriptPeer& peer) {
                    if (++connection == 1) return first(peer);
                    if (c.probe_gets_the_chunk) return probe(peer);
                    // The sender's answer to a file changed since it was armed.
                    while (const auto line = peer.read_line()) {
                        probe_heard.push_back(*line);
                        if (*line != "BEGIN") return;
                        peer.send(std::to_string(offered.size()) + "|big.bin\r\n");
                    }
                },
                ScriptedServer::kTimeout, 2);
            run = finish(*start_fetch(server.port(), {"--depth", "1"}));
        }
        EXPECT_EQ(run.exit_code, 1) << run.errors;
        EXPECT_TRUE(contains(run.errors, c.says)) << run.errors;
        EXPECT_EQ(contains(run.errors, "remove"), !c.probe_gets_the_chunk) << run.errors;
        EXPECT_EQ(fs::file_size(work_ / "big.bin.part"), static_cast<std::uintmax_t>(kept));
        EXPECT_EQ(probe_heard, (std::vector<std::string>{"BEGIN", std::to_string(kept)}));
        // A broken connection's part is finished from where it ends; a
        // changed file's part is refused, and the file arrives once the
        // advice is followed.
        ScriptedServer again(file_server_script("big.bin", offered), ScriptedServer::kTimeout,
                             c.probe_gets_the_chunk ? 1 : 2);
        const FetchRun resumed = run_fetch(again.port(), {"--resume"});
        EXPECT_EQ(resumed.exit_code == 0, c.probe_gets_the_chunk) << resumed.errors;
        if (!c.probe_gets_the_chunk) {
            EXPECT_TRUE(contains(resumed.errors, "is never continued")) << resumed.errors;
            fs::remove(work_ / "big.bin.part");
            fs::remove(work_ / "big.bin.part.size");
            const FetchRun anew = run_fetch(again.port());
            EXPECT_EQ(anew.exit_code, 0) << anew.errors;
        }
        EXPECT_TRUE(test_support::read_file(work_ / "big.bin") == offered);
    }
}

// A sender that goes away mid-file is gone, whichever of the fetch's sends
// and receives meets its end first: the part is kept with the advice to
// resume, or, when the sender can no longer give the file, with the word
// that it changed. Never a failed send as the verdict, never a protocol
// breach. Each case runs a few rounds, since where the end is met first
// depends on timing.
TEST_F(FetchProgram, ASenderThatGoesAwayMidFileLeavesAPartToResume) {
    const std::string offered = pattern_bytes(0, 200000);
    const std::string resume = ": run the same command with --resume to go on from there\n";
    struct Case {
        const char* what;
        std::int64_t stop_after;
        test_support::AfterStop after;
        bool file_changed;
        std::string says;
    };
    const Case cases[] = {
        {"resets right after its last bytes", 3 * 32768, test_support::AfterStop::reset, false,
         "big.bin.part holds the first 98304 bytes" + resume},
        {"closes mid-chunk", 40000, test_support::AfterStop::close, false,
         "big.bin.part holds the first 32768 bytes" + resume},
        {"resets, and the file changed there", 3 * 32768, test_support::AfterStop::reset, true,
         "; the file changed on the sender (or can no longer be read there) since this fetch "
         "began; big.bin.part holds the first 98304 bytes of the version that changed and is "
         "never continued"},
    };
    constexpr int kRounds = 4;
    for (const Case& c : cases) {
        for (int round = 0; round < kRounds; ++round) {
            SCOPED_TRACE(std::string(c.what) + ", round " + std::to_string(round));
            fs::remove_all(work_);
            fs::create_directory(work_);
            FetchRun run;
            {
                int connection = 0;
                const auto first = file_server_script("big.bin", test_support::content_of(offered),
                                                      c.stop_after, c.after);
                const auto probe = file_server_script("big.bin", offered);
                ScriptedServer server(
                    [&](ScriptPeer& peer) {
                        if (++connection == 1) return first(peer);
                        if (!c.file_changed) return probe(peer);
                        // The answer of a sender whose file changed: the
                        // header, then an end at the offset.
                        if (peer.read_line() != "BEGIN") return;
                        peer.send(std::to_string(offered.size()) + "|big.bin\r\n");
                        peer.read_line();
                    },
                    ScriptedServer::kTimeout, 2);
                run = finish(*start_fetch(server.port(), {"--depth", "2"}));
            }
            EXPECT_EQ(run.exit_code, 1) << run.errors;
            EXPECT_TRUE(contains(run.errors, c.says)) << run.errors;
            EXPECT_FALSE(contains(run.errors, "Sending")) << run.errors;
            EXPECT_FALSE(contains(run.errors, "protocol")) << run.errors;
            ASSERT_TRUE(fs::exists(work_ / "big.bin.part"));
            // The advice holds: served again, the file is finished from the
            // part, or, when it changed, fetched anew once the part is removed.
            if (c.file_changed) {
                ScriptedServer again(file_server_script("big.bin", offered));
                const FetchRun refused = run_fetch(again.port(), {"--resume"});
                EXPECT_EQ(refused.exit_code, 1) << refused.errors;
                EXPECT_TRUE(contains(refused.errors, "is never continued")) << refused.errors;
                fs::remove(work_ / "big.bin.part");
                fs::remove(work_ / "big.bin.part.size");
            }
            ScriptedServer again(file_server_script("big.bin", offered));
            const FetchRun fetched = run_fetch(again.port(), {"--resume"});
            EXPECT_EQ(fetched.exit_code, 0) << fetched.errors;
            EXPECT_TRUE(test_support::read_file(work_ / "big.bin") == offered);
        }
    }
}

// A sender that offers no file (none armed, or its offer ended) ends the
// connection after BEGIN with nothing sent. The fetch says exactly that and
// how to go on, and creates nothing.
TEST_F(FetchProgram, ASenderOfferingNoFileIsSaidToOfferNone) {
    FileService service;
    service.start_on_any_port("127.0.0.1");
    const FetchRun run = run_fetch(service.port());
    EXPECT_EQ(run.exit_code, 1) << run.errors;
    EXPECT_EQ(run.errors,
              "filesend-fetch: The sender offers no file: it ended the connection without "
              "answering BEGIN; ask the sender's user to press 傳送! in the send window (or to "
              "start filesend-serve with the file), then run the same command again\n");
    EXPECT_TRUE(fs::is_empty(work_));

    // Once the file is offered, the same command fetches it.
    const std::string offered = pattern_bytes(0, 100000);
    const fs::path served = temp_.path() / "offered.bin";
    write_file(served, offered);
    ASSERT_TRUE(service.arm(served.string()));
    const FetchRun again = run_fetch(service.port());
    EXPECT_EQ(again.exit_code, 0) << again.errors;
    EXPECT_TRUE(test_support::read_file(work_ / "offered.bin") == offered);
}

TEST_F(FetchProgram, RefusalsSayWhatIsWrong) {
    struct Case {
        const char* what;
        std::string header;
        std::vector<std::string> args;
        std::string says;
    };
    const Case cases[] = {
        {"a name whose last component is empty",
         "10|dir/",
         {"--output", "."},
         "its last component is empty"},
        {"an empty name", "10|", {}, "it is empty"},
        {"an output folder that does not exist",
         "10|a.bin",
         {"--output", "nonexistent/"},
         "The folder nonexistent/ does not exist"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedServer server([&](ScriptPeer& peer) {
            if (peer.read_line() != "BEGIN") return;
            peer.send(c.header + "\r\n");
            while (peer.read_line()) {
            }
        });
        const FetchRun run = run_fetch(server.port(), c.args);
        EXPECT_EQ(run.exit_code, 1) << run.errors;
        EXPECT_TRUE(contains(run.errors, c.says)) << run.errors;
    }
}

// A full disk stops a fetch like a broken connection does: what is in place
// is kept and --resume goes on once there is room.
TEST_F(FetchProgram, AFullDiskSaysHowToGoOn) {
    const std::string offered = pattern_bytes(0, 2 << 20);
    ScriptedServer server(file_server_script("big.bin", offered));
    // Files may grow to 512 KiB only.
    const FetchRun run =
        finish(*start_fetch_in_shell(server.port(), {}, limited_fetch_script(1024)));
    EXPECT_TRUE(contains(run.errors, "exit 1\n")) << run.errors;
    EXPECT_TRUE(contains(run.errors, "big.bin.part holds the first")) << run.errors;
    EXPECT_TRUE(contains(run.errors, "--resume")) << run.errors;
}

// Ctrl-C is an interruption wherever it comes, never a connection failure,
// and a part that is whole is said to be whole.
TEST_F(FetchProgram, InterruptsAreCalledSoWhereverTheyCome) {
    const std::string offered = pattern_bytes(0, 200000);
    struct Case {
        const char* what;
        std::int64_t part_length;  // -1: no part
        bool header_sent;
        std::string says;
    };
    const Case cases[] = {
        {"waiting for the header line", -1, false, "Interrupted"},
        {"checking a part", 100000, true,
         "Interrupted; big.bin.part holds the first 100000 bytes: run the same command with "
         "--resume"},
        {"checking a whole part", 200000, true,
         "Interrupted; big.bin.part holds the whole file: run the same command with --resume"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(work_);
        fs::create_directory(work_);
        std::vector<std::string> args;
        if (c.part_length >= 0) {
            write_file(work_ / "big.bin.part",
                       offered.substr(0, static_cast<std::size_t>(c.part_length)));
            write_file(work_ / "big.bin.part.size", std::to_string(offered.size()) + "\n");
            args.emplace_back("--resume");
        }
        std::atomic<bool> waiting{false};
        ScriptedServer server([&](ScriptPeer& peer) {
            while (const auto line = peer.read_line()) {
                if (*line == "BEGIN" && c.header_sent) {
                    peer.send(std::to_string(offered.size()) + "|big.bin\r\n");
                    continue;
                }
                waiting = true;  // and never answers
            }
        });
        const auto fetch = start_fetch(server.port(), args);
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        while (!waiting && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(5ms);
        }
        ASSERT_TRUE(waiting);
        fetch->send_signal(SIGINT);
        const FetchRun run = finish(*fetch, 5s);
        EXPECT_EQ(run.exit_code, 130) << run.errors;
        EXPECT_TRUE(contains(run.errors, "filesend-fetch: " + c.says)) << run.errors;
        EXPECT_FALSE(contains(run.errors, "connection")) << run.errors;
        EXPECT_FALSE(contains(run.errors, "Sending")) << run.errors;
    }
}

}  // namespace
}  // namespace filesend
