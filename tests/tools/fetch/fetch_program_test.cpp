// filesend-fetch run as a process against scripted (often hostile) servers on
// 127.0.0.1, each run in a folder of its own.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include "tests/tools/fetch/fetch_program_fixture.h"

namespace filesend {
namespace {

using namespace fetch_test;

// What a user already has must survive whatever name a server offers.
TEST_F(FetchProgram, NeverWritesThroughALinkOrOverAnExistingFile) {
    // 70000 bytes are more than two 32768-byte chunks, so a forced fetch has to put several pieces
    // together before it can pass.
    const std::string offered = pattern_bytes(0, 70000);
    struct Case {
        const char* what;
        std::function<void(const fs::path& work)> plant;
        std::string offered_name;
        std::vector<std::string> args;
        std::string says;  // empty: the fetch succeeds and writes `offered_name`
    };
    // The inner lambda copies the pointer, not the text, so pass string literals, which live as
    // long as the program. The target is relative to the link: from work_ it resolves to
    // victim.txt in the folder above, outside what snapshot(work_) covers.
    const auto plant_link = [](const char* link) {
        return [link](const fs::path& work) { fs::create_symlink("../victim.txt", work / link); };
    };
    const auto plant_file = [](const char* name) {
        return [name](const fs::path& work) { write_file(work / name, "the user's own bytes"); };
    };
    // --force gives up the target, not the part: "notes.part" is still refused with it, while
    // "old.bin" and the link "data" are replaced. In the refused cases `says` is the name or
    // option the user must be told about.
    const Case cases[] = {
        {"part planted as a link", plant_link("planted.part"), "planted", {}, "planted.part"},
        {"part planted as a link, resumed",
         plant_link("planted.part"),
         "planted",
         {"--resume"},
         "planted.part"},
        {"existing file", plant_file(".bashrc"), ".bashrc", {}, ".bashrc already exists"},
        {"existing file, resumed",
         plant_file(".bashrc"),
         ".bashrc",
         {"--resume"},
         ".bashrc already exists"},
        {"existing link", plant_link("data"), "data", {}, "data already exists"},
        {"user's own part", plant_file("notes.part"), "notes", {}, "--resume"},
        {"user's own part, forced", plant_file("notes.part"), "notes", {"--force"}, "--resume"},
        {"existing file, forced", plant_file("old.bin"), "old.bin", {"--force"}, ""},
        {"existing link, forced", plant_link("data"), "data", {"--force"}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty folder, since the snapshot and the entry count below
        // would otherwise see what the case before left. The logs lie in a folder of their own and
        // survive this.
        fs::remove_all(work_);
        fs::create_directory(work_);
        write_file(temp_.path() / "victim.txt", "precious");
        c.plant(work_);
        // Taken after planting, so that an equal snapshot later means the planted entry is still
        // there as it was. A link is recorded by its target's path only, which is why victim.txt
        // is compared separately.
        const auto before = snapshot(work_);

        ScriptedServer server(file_server_script(c.offered_name, offered));
        const FetchRun run = run_fetch(server.port(), c.args);

        EXPECT_TRUE(test_support::read_file(temp_.path() / "victim.txt") == "precious");
        if (c.says.empty()) {
            EXPECT_EQ(run.exit_code, 0) << run.errors;
            const fs::path written = work_ / c.offered_name;
            // read_file follows links, so the comparison of bytes alone would also pass for a file
            // written through the link. This shows that the link itself was replaced.
            EXPECT_FALSE(fs::is_symlink(written));
            // The comparison sits inside EXPECT_TRUE so that a mismatch does not print both files
            // in full, as EXPECT_EQ would.
            EXPECT_TRUE(test_support::read_file(written) == offered);
            // One entry means that the part and its record are gone once the file has its name.
            EXPECT_EQ(snapshot(work_).size(), 1u);
            continue;
        }
        EXPECT_EQ(run.exit_code, 1) << run.errors;
        EXPECT_TRUE(contains(run.errors, "filesend-fetch: ")) << run.errors;
        EXPECT_TRUE(contains(run.errors, c.says)) << run.errors;
        EXPECT_EQ(snapshot(work_), before);
    }
}

// A .part is continued only when it is the start of the file the server
// offers now.
TEST_F(FetchProgram, ResumeRefusesAPartOfAnotherFile) {
    const std::size_t size = 1000000;
    const std::string offered = pattern_bytes(0, size);
    struct Case {
        const char* what;
        std::function<void()> leave_part;
        bool resumes;
    };
    // The first two parts are written by hand and have no record beside them; the others come from
    // a real fetch that was broken off. The parts of the longer and the shorter file hold the very
    // bytes offered now, so no comparison of content can tell them apart, only the length of the
    // whole file.
    const Case cases[] = {
        {"a foreign part of 300000 bytes",
         [&] { write_file(work_ / "big.bin.part", pattern_bytes(1, 300000)); }, false},
        {"a foreign part of the full length",
         [&] { write_file(work_ / "big.bin.part", pattern_bytes(1, size)); }, false},
        {"a part of another file of the same size",
         [&] { fetch_partly("big.bin", pattern_bytes(1, size), 300000); }, false},
        {"a part of a version that differs only in its first bytes",
         [&] {
             // Bytes 100 to 1099 change and the length stays 1000000, so the length cannot give
             // this part away. The change lies within the first 64 KiB, which a resume compares.
             std::string earlier = offered;
             earlier.replace(100, 1000, std::string(1000, 'x'));
             fetch_partly("big.bin", earlier, 300000);
         },
         false},
        {"a part of a longer file",
         [&] { fetch_partly("big.bin", pattern_bytes(0, size + 1), 300000); }, false},
        {"a part of a shorter file",
         [&] { fetch_partly("big.bin", pattern_bytes(0, size - 1), 300000); }, false},
        {"a part of this file", [&] { fetch_partly("big.bin", offered, 300000); }, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(work_);
        fs::create_directory(work_);
        c.leave_part();
        const auto before = snapshot(work_);
        // Read before the fetch, because a resume that succeeds renames the part away. Of the
        // 300000 bytes sent only whole chunks are kept: 9 * 32768 = 294912, so the last range
        // looked for below is 229376-294911.
        const auto kept = static_cast<std::int64_t>(fs::file_size(work_ / "big.bin.part"));

        ScriptedServer server(file_server_script("big.bin", offered));
        const FetchRun run = run_fetch(server.port(), {"--resume"});
        if (c.resumes) {
            EXPECT_EQ(run.exit_code, 0) << run.errors;
            // The output says what was compared: at least the first and last 64 KiB.
            EXPECT_TRUE(contains(run.errors, "0-65535")) << run.errors;
            EXPECT_TRUE(
                contains(run.errors, std::to_string(kept - 65536) + "-" + std::to_string(kept - 1)))
                << run.errors;
            EXPECT_TRUE(test_support::read_file(work_ / "big.bin") == offered);
            EXPECT_EQ(snapshot(work_).size(), 1u);
            continue;
        }
        // A refusal must leave the part and any record byte for byte as they were, so the user can
        // still decide what to do with them. The message has to name the part and say how to start
        // over.
        EXPECT_EQ(run.exit_code, 1) << run.errors;
        EXPECT_TRUE(contains(run.errors, "big.bin.part")) << run.errors;
        EXPECT_TRUE(contains(run.errors, "to start over")) << run.errors;
        EXPECT_EQ(snapshot(work_), before);
    }
}

// Offsets past 32 bits, from a sparse part left by an earlier fetch.
TEST_F(FetchProgram, ResumesPastFourGibibytes) {
    constexpr std::int64_t k4GiB = std::int64_t{1} << 32;
    // The part past 4 GiB is 3 * 32768 + 77 = 98381 bytes: three whole chunks and a short one, at
    // offsets that do not fit in 32 bits.
    const std::int64_t size = k4GiB + 3 * 32768 + 77;
    const std::string tail = pattern_bytes(0, static_cast<std::size_t>(size - k4GiB));
    const fs::path source = temp_.path() / "huge.bin";
    const fs::path part = work_ / "huge.bin.part";
    // ftruncate sets the length without writing, so everything before the 4 GiB mark is a hole
    // that reads as zeros and takes next to no disk. Only the first `bytes` bytes of the tail are
    // really written, at that mark.
    const auto write_sparse = [&](const fs::path& path, std::int64_t length, std::size_t bytes) {
        const UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644));
        ASSERT_EQ(::ftruncate(fd.get(), length), 0);
        ASSERT_EQ(::pwrite(fd.get(), tail.data(), bytes, k4GiB), static_cast<ssize_t>(bytes));
    };
    write_sparse(source, size, tail.size());
    // The receiver already holds 4 GiB + 10 bytes: zeros, then the tail's start.
    write_sparse(part, k4GiB + 10, 10);
    // The record holds the length of the whole file, not that of the part beside it.
    write_file(work_ / "huge.bin.part.size", std::to_string(size) + "\n");

    // Hashing the 4 GiB already there keeps the server waiting a while.
    ScriptedServer server(file_server_script("huge.bin", test_support::content_of_file(source)),
                          kFetchTime);
    const FetchRun run = run_fetch(server.port(), {"--resume", "--quiet"});
    ASSERT_EQ(run.exit_code, 0) << run.errors;

    const fs::path received = work_ / "huge.bin";
    ASSERT_EQ(static_cast<std::int64_t>(fs::file_size(received)), size);
    // Only the tail is read back. Its first 10 bytes come from the part and the other 98371 from
    // the server; an offset cut to 32 bits would ask for bytes near the start of the source, which
    // are zeros, and the comparison would fail.
    std::string actual(tail.size(), '\0');
    const UniqueFd received_fd(::open(received.c_str(), O_RDONLY | O_CLOEXEC));
    ASSERT_EQ(::pread(received_fd.get(), actual.data(), actual.size(), k4GiB),
              static_cast<ssize_t>(actual.size()));
    EXPECT_TRUE(actual == tail);
    // 64 hex digits, two spaces and the name with its newline: 64 + 2 + 9 = 75. The shape of the
    // line is checked here, not the checksum itself.
    EXPECT_EQ(run.output.size(), 64 + 2 + std::string("huge.bin\n").size()) << run.output;
    // Counts the entries directly, because snapshot() would read the file of more than 4 GiB into
    // memory to hash it.
    EXPECT_EQ(std::distance(fs::directory_iterator(work_), fs::directory_iterator()), 1);
}

// A listener whose accept queue is full drops every new SYN: connecting to
// it waits for the kernel's retries (over two minutes) unless limited.
TEST_F(FetchProgram, TimeoutCoversConnecting) {
    const UniqueFd listener(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    // The port stays zero, so bind takes a free one. getsockname then writes it back into
    // `address`, which both the clients below and the fetch use.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    // Linux still lets a connection into the queue with a backlog of 0, so the loop below has to
    // fill it. Nothing here calls accept, so a place once taken stays taken.
    ASSERT_EQ(::listen(listener.get(), 0), 0);
    socklen_t length = sizeof address;
    ::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &length);

    // Holds the clients open until the test ends, so the queue does not change while the fetch
    // tries to connect.
    std::vector<UniqueFd> queued;
    bool queue_full = false;
    for (int attempt = 0; attempt < 16 && !queue_full; ++attempt) {
        UniqueFd& client =
            queued.emplace_back(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
        // Non-blocking: EINPROGRESS is the expected answer; poll tells the rest.
        (void)::connect(client.get(), reinterpret_cast<sockaddr*>(&address), sizeof address);
        pollfd connected{client.get(), POLLOUT, 0};
        // poll returns 1 when the connection is made, and the loop tries another. It returns 0
        // when nothing happened for 200 ms, which on loopback means the SYN was dropped and the
        // queue is full.
        queue_full = ::poll(&connected, 1, 200) == 0;
    }
    ASSERT_TRUE(queue_full) << "the accept queue never filled";

    // The port is in network byte order in `address`, while start_fetch wants a plain number. The
    // third argument replaces the fixture's usual timeout of 10 seconds.
    const auto fetch = start_fetch(ntohs(address.sin_port), {}, {"--timeout", "2"});
    // 20 seconds leave ample room for a timeout of 2, yet are far below the kernel's own retries,
    // so a fetch that limits only its reads fails here.
    const FetchRun run = finish(*fetch, 20s);
    EXPECT_EQ(run.exit_code, 1) << run.errors;
    EXPECT_TRUE(contains(run.errors, "Cannot connect to 127.0.0.1")) << run.errors;
}

// Every name the folder can hold can be fetched, and resumed: the temporary
// names are shortened where the name leaves no room for ".part".
TEST_F(FetchProgram, FetchesNamesUpToTheFolderLimit) {
    const std::string offered = pattern_bytes(0, 100000);
    std::string wide;  // 255 bytes of three-byte characters
    while (wide.size() < 255) wide += "\xE6\x96\x87";
    struct Case {
        std::string what;
        std::string name;
        bool interrupted_first;
    };
    // 250 + 5 = 255 is the longest name that still takes ".part", and 251 the first that does not;
    // ".part.size" is too long for both. In the wide name a cut at a fixed byte count can fall
    // inside a character. The last two names share 254 bytes, so cutting alone would give them the
    // same temporary name.
    const Case cases[] = {
        {"250 bytes", std::string(250, 'a'), false},
        {"251 bytes", std::string(251, 'b'), false},
        {"254 bytes", std::string(254, 'c'), false},
        {"255 bytes", std::string(255, 'd'), false},
        {"255 bytes of wide characters", wide, false},
        {"255 bytes, resumed", std::string(255, 'e'), true},
        {"two 255-byte names alike but the last byte, resumed", std::string(254, 'e') + "f", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // 40000 bytes hold one whole chunk, so a part of 32768 bytes is left under a shortened
        // name. The resume has to arrive at that same name from the offered one.
        if (c.interrupted_first) fetch_partly(c.name, offered, 40000);
        ScriptedServer server(file_server_script(c.name, offered));
        const std::vector<std::string> args =
            c.interrupted_first ? std::vector<std::string>{"--resume"} : std::vector<std::string>{};
        const FetchRun run = run_fetch(server.port(), args);
        EXPECT_EQ(run.exit_code, 0) << run.errors;
        EXPECT_TRUE(test_support::read_file(work_ / c.name) == offered);
    }
    // Only the fetched files: no temporary name was left behind.
    EXPECT_EQ(snapshot(work_).size(), std::size(cases));
}

// No byte of a server's name reaches the terminal raw, in a refusal or in
// any other message.
TEST_F(FetchProgram, RefusesC1ControlsAndNeverPrintsThemRaw) {
    struct Case {
        const char* what;
        std::string header;
        std::vector<std::string> args;
        std::string says;
    };
    // The literals are split after \x9B because a hex escape takes every hex digit that follows:
    // "\x9B2J" would be read as \x9B2 and a J. Byte 0x9B is the C1 control CSI, and with "2J"
    // after it a terminal clears its screen.
    const Case cases[] = {
        {"CSI as UTF-8",
         "10|a\xC2\x9B"
         "2J",
         {},
         "a\\xC2\\x9B2J"},
        {"CSI as a raw byte",
         "10|a\x9B"
         "2J",
         {},
         "a\\x9B2J"},
        {"CSI in a name for a folder",
         "10|x/a\x9B"
         "2J",
         {"--output", "."},
         "a\\x9B2J"},
        {"CSI in a header without a bar",
         "1\x9B"
         "2J",
         {},
         "1\\x9B2J"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Scripted by hand because a header without a bar is no name and length. After the header
        // it answers each request with the 10 bytes announced, so a fetch that took the name could
        // finish, and the exit code would show it.
        ScriptedServer server([&](test_support::ScriptPeer& peer) {
            if (peer.read_line() != "BEGIN") return;
            peer.send(c.header + "\r\n");
            while (const auto line = peer.read_line()) {
                if (*line != "END") peer.send(std::string(10, 'z'));
            }
        });
        const FetchRun run = run_fetch(server.port(), c.args);
        EXPECT_EQ(run.exit_code, 1) << run.errors;
        EXPECT_TRUE(contains(run.errors, c.says)) << printable_text(run.errors);
        // Both streams are searched, since a name may appear in a message as well as in the
        // checksum line. What a failure prints goes through printable_text, so the test's own log
        // does not carry the raw control either.
        for (const std::string& raw : {std::string("\x9B"), std::string("\xC2\x9B")}) {
            EXPECT_FALSE(contains(run.errors + run.output, raw)) << printable_text(run.errors);
        }
        EXPECT_TRUE(snapshot(work_).empty());
    }
}

// A sender on Chinese Windows writes the name in its code page: a name that
// is not UTF-8 is read in GB18030 (or Big5 when asked), and what it reads as
// must pass every rule a name does. One that reads in neither is called so.
TEST_F(FetchProgram, ReadsANameThatIsNotUtf8InTheSendersCodePage) {
    struct Case {
        const char* what;
        std::string name;  // as sent
        std::vector<std::string> args;
        std::string written;  // empty: refused
        std::string says;
    };
    // The rules for names apply to the characters read, not to the bytes sent: the Big5 trail byte
    // 0x5C is no backslash and is accepted, while 81 30 81 30 in GB18030 reads as U+0080, a
    // control, and is refused. Messages show the name as read where it can be read, and the
    // escaped bytes as sent where it cannot.
    const Case cases[] = {
        {"GB18030", "\x88\xF3\xB8\xE6.bin", {}, "\xE5\xA0\xB1\xE5\x91\x8A.bin", ""},  // 報告.bin
        {"GB18030, four bytes", "\x95\x32\x82\x36", {}, "\xF0\xA0\x80\x80", ""},      // U+20000
        {"Big5 when asked, a trail byte 0x5C ('\\')",
         "\xB3\x5C.bin",
         {"--name-encoding", "big5"},
         "\xE8\xA8\xB1.bin",  // 許.bin
         ""},
        {"neither UTF-8 nor GB18030",
         "\xFF.bin",
         {},
         "",
         "Refusing the file name \"\\xFF.bin\" sent by the server: it is not UTF-8, and not "
         "valid GB18030 either"},
        {"not Big5", "\x81\x40.bin", {"--name-encoding", "big5"}, "", "not valid Big5 either"},
        {"a path separator once read",
         "\x88\xF3/x.bin",
         {},
         "",
         "\"\xE5\xA0\xB1/x.bin\" sent by the server: it holds a path separator"},
        {"a C1 control once read",
         "\x88\xF3\x81\x30\x81\x30",
         {},
         "",
         "\"\xE5\xA0\xB1\\xC2\\x80\" sent by the server: it holds a control character"},
    };
    const std::string offered = pattern_bytes(0, 1000);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(work_);
        fs::create_directory(work_);
        ScriptedServer server(file_server_script(c.name, offered));
        const FetchRun run = run_fetch(server.port(), c.args);
        if (c.written.empty()) {
            EXPECT_EQ(run.exit_code, 1) << run.errors;
            EXPECT_TRUE(contains(run.errors, c.says)) << printable_text(run.errors);
            EXPECT_TRUE(snapshot(work_).empty());
            continue;
        }
        EXPECT_EQ(run.exit_code, 0) << run.errors;
        EXPECT_TRUE(test_support::read_file(work_ / c.written) == offered);
        // The checksum line carries the name in UTF-8, as the file is called on disk, not the
        // bytes the server sent.
        EXPECT_EQ(run.output, sha256_of(offered) + "  " + c.written + "\n");
    }
}

// A transfer that breaks off says how far it got and that --resume goes on.
TEST_F(FetchProgram, ABrokenTransferSaysWhereItStoppedAndHowToGoOn) {
    const std::string offered = pattern_bytes(0, 200000);
    // Three whole chunks, 98304 bytes. The server sends 100 bytes more, which belong to a fourth
    // chunk that never completes, so they must be neither kept in the part nor counted in the
    // message.
    const std::int64_t kept = 3 * 32768;
    struct Case {
        const char* what;
        test_support::AfterStop after_stop;
        std::string says;
    };
    const Case cases[] = {
        {"server closes mid-chunk", test_support::AfterStop::close, "closed"},
        {"server falls silent", test_support::AfterStop::hang, "No data from the server"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(work_);
        fs::create_directory(work_);
        ScriptedServer server(file_server_script("big.bin", test_support::content_of(offered),
                                                 kept + 100, c.after_stop));
        // The silent server keeps its connection open, so only the receive timeout ends that case;
        // one second keeps the test short.
        const auto fetch = start_fetch(server.port(), {"--depth", "1"}, {"--timeout", "1"});
        const FetchRun run = finish(*fetch);
        EXPECT_EQ(run.exit_code, 1) << run.errors;
        EXPECT_TRUE(contains(run.errors, c.says)) << run.errors;
        EXPECT_TRUE(
            contains(run.errors, "big.bin.part holds the first " + std::to_string(kept) + " bytes"))
            << run.errors;
        EXPECT_TRUE(contains(run.errors, "--resume")) << run.errors;
        // Compared with the same number as the message above, so what the user is told and what is
        // on disk cannot drift apart.
        EXPECT_EQ(static_cast<std::int64_t>(fs::file_size(work_ / "big.bin.part")), kept);
    }
}

// -o - is for pipes: the bytes alone on standard output, nothing on disk.
TEST_F(FetchProgram, WritesTheExactBytesToStandardOutput) {
    // 163963 bytes: five full chunks and a short last one of 123, so both a missing tail and
    // padding to a whole chunk would show.
    const std::string offered = pattern_bytes(0, 5 * 32768 + 123);
    ScriptedServer server(file_server_script("a.bin", offered));
    const FetchRun run = run_fetch(server.port(), {"--output", "-"});
    ASSERT_EQ(run.exit_code, 0) << run.errors;
    EXPECT_TRUE(run.output == offered);
    // Standard output holds the file's bytes, so the checksum line goes to standard error, with
    // "-" in place of a name.
    EXPECT_TRUE(contains(run.errors, sha256_of(offered) + "  -\n")) << run.errors;
    EXPECT_TRUE(snapshot(work_).empty());
}

// Ctrl-C keeps what arrived as a part that --resume completes.
TEST_F(FetchProgram, InterruptKeepsAPartThatResumeCompletes) {
    const std::string offered = pattern_bytes(0, 4 << 20);
    const fs::path part = work_ / "big.bin.part";
    {
        // The server stops sending after 2 MiB but keeps the connection open.
        ScriptedServer server(file_server_script("big.bin", test_support::content_of(offered),
                                                 2 << 20, test_support::AfterStop::hang));
        const auto fetch = start_fetch(server.port(), {"--depth", "4"});
        const auto deadline = std::chrono::steady_clock::now() + 10s;
        // Waits until the part holds bytes, so that the signal lands in mid-transfer. It also
        // stops when the fetch ends or 10 seconds pass, and the checks below then fail instead of
        // the test hanging. exists comes first because file_size throws for a missing file.
        while (std::chrono::steady_clock::now() < deadline && fetch->running() &&
               !(fs::exists(part) && fs::file_size(part) > 0)) {
            std::this_thread::sleep_for(5ms);
        }
        fetch->send_signal(SIGINT);
        // Well within the 10 s receive timeout: the signal must end the wait.
        const FetchRun run = finish(*fetch, 5s);
        // 130 is the shell's convention for an end by SIGINT: 128 + 2.
        EXPECT_EQ(run.exit_code, 130) << run.errors;
        ASSERT_TRUE(fs::exists(part));
        // How much arrived before the signal differs from run to run, so the message is checked
        // against the length on disk and not against a fixed number.
        const auto kept = fs::file_size(part);
        EXPECT_GT(kept, 0u);
        EXPECT_TRUE(contains(run.errors, "filesend-fetch: Interrupted; " +
                                             part.filename().string() + " holds the first " +
                                             std::to_string(kept) +
                                             " bytes: run the same command with --resume"))
            << run.errors;
        EXPECT_FALSE(fs::exists(work_ / "big.bin"));
    }
    ScriptedServer server(file_server_script("big.bin", offered));
    const FetchRun resumed = run_fetch(server.port(), {"--resume"});
    ASSERT_EQ(resumed.exit_code, 0) << resumed.errors;
    // The checksum must cover the whole file, so the bytes kept from the interrupted run count in
    // it along with those fetched now.
    EXPECT_EQ(resumed.output, sha256_of(offered) + "  big.bin\n");
    EXPECT_TRUE(test_support::read_file(work_ / "big.bin") == offered);
    EXPECT_EQ(snapshot(work_).size(), 1u);
}

// Splits the help text where the description begins, then looks for each option on both sides of
// the split. An option added to the program needs a row here to be covered.
TEST_F(FetchProgram, HelpListsEveryOption) {
    ChildProcess help(FILESEND_FETCH_PATH, {"--help"}, work_, logs_);
    ASSERT_EQ(help.wait_for_exit(kFetchTime), 0);
    const std::string text = help.output();
    const std::size_t synopsis_end = text.find("\nFetches");
    // Without this stop, a missing marker would make the later substr(synopsis_end) throw and hide
    // the help text that explains the failure.
    ASSERT_NE(synopsis_end, std::string::npos) << text;
    const std::string synopsis = text.substr(0, synopsis_end);
    struct Case {
        const char* option;
        bool in_synopsis;
    };
    const Case cases[] = {
        {"--port", true},          {"--output", true}, {"--depth", true},    {"--resume", true},
        {"--force", true},         {"--quiet", true},  {"--no-end", true},   {"--timeout", true},
        {"--name-encoding", true}, {"--help", false},  {"--version", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.option);
        // Checked in both directions: --help and --version must be absent from the synopsis, and
        // the other options present.
        EXPECT_EQ(contains(synopsis, c.option), c.in_synopsis) << synopsis;
        // Explained on a line of its own.
        EXPECT_TRUE(contains(text.substr(synopsis_end), std::string(c.option) + " ")) << text;
    }
}

// Arguments that make no sense end with exit code 2, apart from the 1 of a fetch that failed. No
// server runs here and the host names are made up, so each case has to be refused from its
// arguments alone.
TEST_F(FetchProgram, UsageErrorsExitTwoAndSayWhy) {
    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    // The values sit just outside what is allowed or are of the wrong kind. "-1" must be taken as
    // the value of --timeout and not as an unknown option, and --resume cannot go with "-", since
    // standard output leaves no part to continue.
    const Case cases[] = {
        {{}, "Give exactly one HOST"},
        {{"a", "b"}, "Give exactly one HOST"},
        {{"host", "--colour"}, "Unknown option --colour"},
        {{"host", "-x"}, "Unknown option -x"},
        {{"host", "--depth"}, "The option --depth needs a value"},
        {{"host", "--depth", "0"}, "The depth must be a number from 1 to 4096"},
        {{"host", "--timeout", "-1"}, "The timeout must be a number of seconds"},
        {{"host", "--port", "70000"}, "Port 70000 is outside 1 to 65535"},
        {{"host", "--output", "-", "--resume"}, "--resume needs a file"},
        {{"host", "--name-encoding", "latin1"},
         "The name encoding must be gb18030 or big5: latin1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.says);
        // Started directly, because start_fetch would put a host, a port and a timeout in front of
        // the arguments under test.
        ChildProcess fetch(FILESEND_FETCH_PATH, c.args, work_, logs_);
        EXPECT_EQ(fetch.wait_for_exit(kFetchTime), 2);
        // The reason must be the first thing on standard error; more text may follow it.
        EXPECT_TRUE(fetch.errors().starts_with("filesend-fetch: " + c.says)) << fetch.errors();
    }
}

}  // namespace
}  // namespace filesend
