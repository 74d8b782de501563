// filesend-fetch.exe as a Windows program, run as a process against the real
// service on 127.0.0.1: the bytes, a file never replaced without --force,
// --resume, the names a Windows folder cannot hold, a name sent in the code
// page of a sender on Chinese Windows, and a part that is a link.

#include <gtest/gtest.h>
#include <winsock2.h>
// After the socket headers, which must come before windows.h.
#include <windows.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "base/wide_text.h"
#include "receive/utf8_path.h"
#include "service/file_service.h"
#include "socket/socket.h"
#include "tests/support/child_process.h"
#include "tests/support/contains.h"
#include "tests/support/scripted_server.h"
#include "tests/support/sha256.h"
#include "tests/support/temp_dir.h"

namespace filesend {
namespace {

namespace fs = std::filesystem;
constexpr std::chrono::seconds kFetchTime{60};
using test_support::ChildProcess;
using test_support::contains;
using test_support::pattern_bytes;
using test_support::sha256_of;

std::string read_bytes(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

void write_bytes(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
}

// Compares the file with the bytes expected, printing only sizes and
// checksums when they differ.
::testing::AssertionResult holds(const fs::path& file, const std::string& expected) {
    const std::string bytes = read_bytes(file);
    if (bytes == expected) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure()
           << utf8_from_path(file) << " holds " << bytes.size() << " bytes (SHA-256 "
           << sha256_of(bytes) << "), not the " << expected.size() << " expected";
}

struct FetchRun {
    int exit_code = -1;
    std::string output;
    std::string errors;
};

// Runs the fetch in `folder`; a fetch that outlives the limit is ended and
// fails the test. `started` gets the running fetch.
FetchRun run_fetch(const fs::path& folder, std::uint16_t port, std::vector<std::string> extra,
                   const std::function<void(ChildProcess&)>& started = {}) {
    std::vector<std::string> args{"127.0.0.1", "--port", std::to_string(port), "--timeout", "10"};
    args.insert(args.end(), extra.begin(), extra.end());
    const fs::path logs = folder.parent_path() / "logs";
    fs::create_directories(logs);
    ChildProcess fetch(FILESEND_FETCH_PATH, args, folder, logs);
    if (started) started(fetch);
    const auto exit_code = fetch.wait_for_exit(kFetchTime);
    EXPECT_TRUE(exit_code.has_value()) << "the fetch did not end in time";
    return {exit_code.value_or(-1), fetch.output(), fetch.errors()};
}

// The real service, serving `bytes` under the header name that the
// file-name text `name_text` gives on this system. The served file is its
// own: the service holds it open with no sharing.
class Sender {
public:
    Sender(const fs::path& folder, const std::string& bytes, const std::string& name_text) {
        static int senders = 0;
        const fs::path file = folder / ("served-" + std::to_string(++senders) + ".bin");
        write_bytes(file, bytes);
        EXPECT_TRUE(service_.arm(utf8_from_path(file), name_text));
        service_.start_on_any_port("127.0.0.1");
    }
    std::uint16_t port() const { return service_.port(); }

private:
    FileService service_{OnEnd::keep_serving};
};

class FetchProgramWindows : public ::testing::Test {
protected:
    fs::path target(const std::string& name) const { return work_ / path_from_utf8(name); }

    test_support::TempDir root_;
    fs::path work_ = [this] {
        fs::create_directory(root_.path() / "work");
        return root_.path() / "work";
    }();
    std::string bytes_ = pattern_bytes(0, 300000);
    Sender sender_{root_.path(), bytes_, "C:\\pub\\data.bin"};
};

TEST_F(FetchProgramWindows, FetchesTheBytesExactlyAndPrintsTheirChecksum) {
    const FetchRun run = run_fetch(work_, sender_.port(), {});
    EXPECT_EQ(run.exit_code, 0) << run.errors;
    EXPECT_TRUE(holds(target("data.bin"), bytes_));
    EXPECT_FALSE(fs::exists(target("data.bin.part")));
    EXPECT_FALSE(fs::exists(target("data.bin.part.size")));
    // As on Linux: no carriage return before the line end.
    EXPECT_EQ(run.output, sha256_of(bytes_) + "  data.bin\n");
}

TEST_F(FetchProgramWindows, ReplacesAFileOnlyWithForce) {
    write_bytes(target("data.bin"), "the user's own file");
    const FetchRun refused = run_fetch(work_, sender_.port(), {});
    EXPECT_EQ(refused.exit_code, 1);
    EXPECT_TRUE(contains(refused.errors, "data.bin already exists: give --force"))
        << refused.errors;
    EXPECT_EQ(read_bytes(target("data.bin")), "the user's own file");
    EXPECT_FALSE(fs::exists(target("data.bin.part")));

    const FetchRun forced = run_fetch(work_, sender_.port(), {"--force"});
    EXPECT_EQ(forced.exit_code, 0) << forced.errors;
    EXPECT_TRUE(holds(target("data.bin"), bytes_));
}

TEST_F(FetchProgramWindows, ResumesAPartFromItsLength) {
    const std::size_t kept = 100000;
    write_bytes(target("data.bin.part"), bytes_.substr(0, kept));
    write_bytes(target("data.bin.part.size"), std::to_string(bytes_.size()) + "\n");

    const FetchRun without = run_fetch(work_, sender_.port(), {});
    EXPECT_EQ(without.exit_code, 1);
    EXPECT_TRUE(contains(without.errors, "give --resume")) << without.errors;

    const FetchRun resumed = run_fetch(work_, sender_.port(), {"--resume"});
    EXPECT_EQ(resumed.exit_code, 0) << resumed.errors;
    EXPECT_TRUE(contains(resumed.errors, "resuming at 100000")) << resumed.errors;
    EXPECT_TRUE(holds(target("data.bin"), bytes_));
    EXPECT_EQ(resumed.output, sha256_of(bytes_) + "  data.bin\n");
    EXPECT_FALSE(fs::exists(target("data.bin.part.size")));
}

TEST_F(FetchProgramWindows, RefusesNamesAWindowsFolderCannotHold) {
    struct Case {
        const char* name_text;  // the sender's file-name text; its header name follows '\'
        const char* reason;
    };
    const Case cases[] = {
        {"C:\\pub\\CON", "is the name of a device on Windows (CON)"},
        {"C:\\pub\\nul.txt", "is the name of a device on Windows (nul)"},
        {"C:\\pub\\Com7.tar.gz", "is the name of a device on Windows (Com7)"},
        {"C:\\pub\\lpt1", "is the name of a device on Windows (lpt1)"},
        {"C:\\pub\\report.", "ends with a dot or a space"},
        {"C:\\pub\\report ", "ends with a dot or a space"},
        {"C:\\pub\\a?b", "holds ?, which Windows does not allow"},
        {"C:\\pub\\a*b", "holds *, which Windows does not allow"},
        {"C:\\pub\\a<b>", "holds <, which Windows does not allow"},
        {"C:\\pub\\a|b", "holds |, which Windows does not allow"},
        {"C:\\pub\\a\"b", "holds \", which Windows does not allow"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name_text);
        const Sender sender(root_.path(), bytes_, c.name_text);
        const FetchRun run = run_fetch(work_, sender.port(), {});
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_TRUE(contains(run.errors, "Refusing the file name")) << run.errors;
        EXPECT_TRUE(contains(run.errors, c.reason)) << run.errors;
        EXPECT_TRUE(fs::is_empty(work_));
    }
}

// --output chooses the name whatever the sender's, but a device name never.
TEST_F(FetchProgramWindows, ChosenOutputReplacesTheSendersNameButNamesNoDevice) {
    const Sender sender(root_.path(), bytes_, "C:\\pub\\AUX");
    const FetchRun chosen = run_fetch(work_, sender.port(), {"--output", "aux-copy.bin"});
    EXPECT_EQ(chosen.exit_code, 0) << chosen.errors;
    EXPECT_TRUE(holds(target("aux-copy.bin"), bytes_));

    const FetchRun device = run_fetch(work_, sender.port(), {"--output", "con.txt"});
    EXPECT_EQ(device.exit_code, 1);
    EXPECT_TRUE(contains(device.errors,
                         "The output con.txt cannot be a file's name here: it is "
                         "the name of a device on Windows (con)"))
        << device.errors;
    // Nothing beside the file fetched before.
    EXPECT_EQ(std::distance(fs::directory_iterator(work_), fs::directory_iterator()), 1);
}

// A part with a second name would hand the fetched bytes to whoever holds
// that name.
TEST_F(FetchProgramWindows, ResumesNoPartWithAnotherName) {
    write_bytes(target("data.bin.part"), bytes_.substr(0, 1000));
    write_bytes(target("data.bin.part.size"), std::to_string(bytes_.size()) + "\n");
    const fs::path other = root_.path() / "other-name.bin";
    ASSERT_NE(CreateHardLinkW(other.c_str(), target("data.bin.part").c_str(), nullptr), 0)
        << GetLastError();
    const FetchRun run = run_fetch(work_, sender_.port(), {"--resume"});
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(contains(run.errors,
                         "data.bin.part has other names (hard links), so it is not "
                         "one this fetch left"))
        << run.errors;
    EXPECT_TRUE(holds(other, bytes_.substr(0, 1000)));
    EXPECT_FALSE(fs::exists(target("data.bin")));
}

// The help says how a name is read on Windows.
TEST_F(FetchProgramWindows, HelpSaysHowNamesAreReadOnWindows) {
    const FetchRun run = run_fetch(work_, sender_.port(), {"--help"});
    EXPECT_EQ(run.exit_code, 0);
    EXPECT_TRUE(contains(run.output, "Usage: filesend-fetch HOST")) << run.output;
    // As on Linux, whatever the system's ANSI code page.
    EXPECT_TRUE(contains(run.output, "--name-encoding E\n")) << run.output;
    EXPECT_TRUE(contains(run.output, "gb18030 (default;")) << run.output;
    EXPECT_TRUE(contains(run.output, "Names a Windows folder cannot hold")) << run.output;
}

// The sender writes the name in its ANSI code page; the fetch reads a name
// that is not UTF-8 as GB18030, which holds 936, the code page of a sender
// on Chinese Windows, and refuses what it cannot read. ctest runs this once
// in the default code page and once in 936 (LC_ALL=zh_CN.UTF-8 for Wine).
TEST_F(FetchProgramWindows, ReadsANameInTheSendersCodePage) {
    struct Case {
        unsigned code_page;
        const char* name;  // UTF-8
        bool fetched;
    };
    const Case cases[] = {
        {936, "\xE6\x96\x87\xE4\xBB\xB6.bin", true},  // "文件.bin"
        {936, "\xE6\x98\x9E.bin", true},  // "昞.bin": its second byte in 936 is 0x5C, a '\'
        // "café ½.txt", 0xE9 and 0xBD on the wire: no GB18030
        {1252, "caf\xC3\xA9 \xC2\xBD.txt", false},
    };
    int run_cases = 0;
    for (const Case& c : cases) {
        if (c.code_page != GetACP()) continue;
        SCOPED_TRACE(c.name);
        ++run_cases;
        const Sender sender(root_.path(), bytes_, std::string("C:\\pub\\") + c.name);
        const FetchRun run = run_fetch(work_, sender.port(), {});
        if (!c.fetched) {
            EXPECT_EQ(run.exit_code, 1);
            EXPECT_TRUE(contains(run.errors, "it is not UTF-8, and not valid GB18030 either"))
                << run.errors;
            EXPECT_TRUE(fs::is_empty(work_));
            continue;
        }
        EXPECT_EQ(run.exit_code, 0) << run.errors;
        EXPECT_TRUE(holds(target(c.name), bytes_));
        EXPECT_EQ(run.output, sha256_of(bytes_) + "  " + c.name + "\n");
    }
    if (run_cases == 0) GTEST_SKIP() << "no name for the ANSI code page " << GetACP();
}

std::string wide_name(int characters) {
    std::string name;
    for (int i = 0; i < characters; ++i) name += "\xE6\x96\x87";  // 文
    return name;
}

// Whether the folder's file system can hold a file of the name, asked of
// the file system itself in a folder of the test's own.
bool can_hold(const fs::path& folder, const std::string& name) {
    const fs::path probe = folder / path_from_utf8(name);
    const HANDLE file = CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                                    FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE) return false;
    CloseHandle(file);
    DeleteFileW(probe.c_str());
    return true;
}

// A Windows folder counts a name in UTF-16 units: 文 x 90, 270 bytes of
// UTF-8, takes 90 of the 255 units NTFS allows. A name too long even so is
// refused in the words of its own text. The sender writes these names in
// code page 936, so this runs in that code page only (see ReadsANameIn...).
TEST_F(FetchProgramWindows, AWideNameIsMeasuredInUtf16Units) {
    if (GetACP() != 936)
        GTEST_SKIP() << "the sender cannot write the name in code page " << GetACP();
    const std::string fits = wide_name(90);
    const Sender fitting(root_.path(), bytes_, "C:\\pub\\" + fits);
    const FetchRun run = run_fetch(work_, fitting.port(), {});
    const fs::path scratch = root_.path() / "scratch";
    fs::create_directory(scratch);
    if (can_hold(scratch, fits)) {
        EXPECT_EQ(run.exit_code, 0) << run.errors;
        EXPECT_TRUE(holds(target(fits), bytes_));
        EXPECT_EQ(run.output, sha256_of(bytes_) + "  " + fits + "\n");
    } else {
        // Wine on a host file system of 255 bytes takes the name in UTF-16
        // units, then cannot make it: the name is still said as itself.
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_TRUE(contains(run.errors, fits)) << run.errors;
        EXPECT_FALSE(fs::exists(target(fits)));
    }

    const std::string too_long = wide_name(256);
    const Sender refused(root_.path(), bytes_, "C:\\pub\\" + too_long);
    // A folder of its own: Wine may keep a long name shortened on the host,
    // where it could stand for the name fetched above.
    const fs::path elsewhere = root_.path() / "elsewhere";
    fs::create_directory(elsewhere);
    const FetchRun refusal = run_fetch(elsewhere, refused.port(), {});
    EXPECT_EQ(refusal.exit_code, 1);
    EXPECT_TRUE(contains(refusal.errors, "The name " + too_long + " is longer than the 255 "))
        << refusal.errors;
    EXPECT_TRUE(fs::is_empty(elsewhere));
}

// Wine 8 makes no symbolic link (CreateSymbolicLinkW succeeds and makes
// nothing) and shows the host's links as plain files, so this runs on
// Windows only.
TEST_F(FetchProgramWindows, NeverWritesThroughAPartThatIsALink) {
    const fs::path elsewhere = root_.path() / "elsewhere.bin";
    write_bytes(elsewhere, bytes_.substr(0, 1000));
    write_bytes(target("data.bin.part.size"), std::to_string(bytes_.size()) + "\n");
    if (CreateSymbolicLinkW(target("data.bin.part").c_str(), elsewhere.c_str(),
                            SYMBOLIC_LINK_FLAG_ALLOW_UNPRIVILEGED_CREATE) == 0) {
        GTEST_SKIP() << "this system makes no symbolic link here: error " << GetLastError();
    }
    const DWORD attributes = GetFileAttributesW(target("data.bin.part").c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES || (attributes & FILE_ATTRIBUTE_REPARSE_POINT) == 0) {
        GTEST_SKIP() << "the symbolic link was not made, or is shown as no reparse point";
    }
    for (const std::vector<std::string>& extra :
         {std::vector<std::string>{}, std::vector<std::string>{"--resume"}}) {
        const FetchRun run = run_fetch(work_, sender_.port(), extra);
        EXPECT_EQ(run.exit_code, 1);
        EXPECT_TRUE(contains(run.errors, "data.bin.part is a symbolic link")) << run.errors;
        EXPECT_TRUE(holds(elsewhere, bytes_.substr(0, 1000)));
        EXPECT_FALSE(fs::exists(target("data.bin")));
    }
}

// A sender that announces a file, sends its first chunk and then falls
// silent, so that the fetch waits in a receive.
class SilentSender {
public:
    SilentSender() {
        listener_.bind(htonl(INADDR_LOOPBACK), 0);
        listener_.listen(1);
        thread_ = std::jthread([this] { serve(); });
    }
    ~SilentSender() { listener_.shutdown_both(); }
    SilentSender(const SilentSender&) = delete;
    SilentSender& operator=(const SilentSender&) = delete;

    std::uint16_t port() const { return listener_.local_port(); }
    // Ready once the fetch has asked for the chunks.
    std::future<void> asked() { return asked_.get_future(); }

private:
    void serve() {
        if (!listener_.wait_readable(
                static_cast<int>(std::chrono::milliseconds(kFetchTime).count())))
            return;
        connection_ = listener_.accept();
        char request[4096];
        connection_.receive(request);  // BEGIN
        const std::string header = std::to_string(kSize) + "|slow.bin\r\n";
        connection_.send_all(header);
        connection_.receive(request);  // the first offsets
        connection_.send_all(pattern_bytes(0, 32768));
        asked_.set_value();
        // Silent until the fetch ends the connection.
        while (connection_.wait_readable(
                   static_cast<int>(std::chrono::milliseconds(kFetchTime).count())) &&
               connection_.receive(request) > 0) {
        }
    }

    static constexpr std::int64_t kSize = 1000000;
    Socket listener_ = Socket::open_tcp_ipv4();
    Socket connection_;
    std::promise<void> asked_;
    std::jthread thread_;
};

// Ctrl-C for the fetch's own process group, on a console the test support
// shares with it. Ctrl-Break takes the same path in the fetch, but Wine 8
// cannot send it (GenerateConsoleCtrlEvent fails with ERROR_INVALID_HANDLE).
TEST_F(FetchProgramWindows, CtrlCKeepsThePartAndExitsWith130) {
    SilentSender sender;
    auto asked = sender.asked();
    const FetchRun run =
        run_fetch(work_, sender.port(), {"--timeout", "60"}, [&](ChildProcess& fetch) {
            ASSERT_EQ(asked.wait_for(kFetchTime), std::future_status::ready);
            EXPECT_TRUE(fetch.send_signal(SIGINT)) << GetLastError();
        });
    EXPECT_EQ(run.exit_code, 130) << run.errors;
    const auto kept = static_cast<std::size_t>(fs::file_size(target("slow.bin.part")));
    EXPECT_TRUE(contains(run.errors, "filesend-fetch: Interrupted; slow.bin.part holds the first " +
                                         std::to_string(kept) + " bytes"))
        << run.errors;
    EXPECT_TRUE(holds(target("slow.bin.part"), pattern_bytes(0, 32768).substr(0, kept)));
    EXPECT_TRUE(fs::exists(target("slow.bin.part.size")));
}

// A sender that goes away mid-file, whichever of the fetch's sends and
// receives meets its end first, leaves the part with the advice to resume,
// and the advice holds; never a failed send as the verdict, never a
// protocol breach.
TEST_F(FetchProgramWindows, ASenderThatGoesAwayMidFileLeavesAPartToResume) {
    using test_support::AfterStop;
    using test_support::file_server_script;
    using test_support::ScriptedServer;
    const struct {
        const char* what;
        std::int64_t stop_after;
        AfterStop after;
    } cases[] = {
        {"resets right after its last bytes", 3 * 32768, AfterStop::reset},
        {"closes mid-chunk", 40000, AfterStop::close},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(work_);
        fs::create_directory(work_);
        FetchRun run;
        {
            int connection = 0;
            const auto first = file_server_script("data.bin", test_support::content_of(bytes_),
                                                  c.stop_after, c.after);
            const auto probe = file_server_script("data.bin", bytes_);
            ScriptedServer sender(
                [&](test_support::ScriptPeer& peer) {
                    return ++connection == 1 ? first(peer) : probe(peer);
                },
                ScriptedServer::kTimeout, 2);
            run = run_fetch(work_, sender.port(), {"--depth", "2"});
        }
        EXPECT_EQ(run.exit_code, 1) << run.errors;
        EXPECT_TRUE(contains(run.errors,
                             ": run the same command with --resume to go on from "
                             "there\n"))
            << run.errors;
        EXPECT_FALSE(contains(run.errors, "Sending")) << run.errors;
        EXPECT_FALSE(contains(run.errors, "protocol")) << run.errors;
        const FetchRun resumed = run_fetch(work_, sender_.port(), {"--resume"});
        EXPECT_EQ(resumed.exit_code, 0) << resumed.errors;
        EXPECT_TRUE(holds(target("data.bin"), bytes_));
    }
}

// A sender that offers no file ends the connection after BEGIN with nothing
// sent: the fetch says so and how to go on, and creates nothing.
TEST_F(FetchProgramWindows, ASenderOfferingNoFileIsSaidToOfferNone) {
    FileService idle;
    idle.start_on_any_port("127.0.0.1");
    const FetchRun run = run_fetch(work_, idle.port(), {});
    EXPECT_EQ(run.exit_code, 1) << run.errors;
    EXPECT_TRUE(contains(run.errors,
                         "filesend-fetch: The sender offers no file: it ended the connection "
                         "without answering BEGIN; ask the sender's user to press 傳送!"))
        << run.errors;
    EXPECT_TRUE(fs::is_empty(work_));
}

}  // namespace
}  // namespace filesend
