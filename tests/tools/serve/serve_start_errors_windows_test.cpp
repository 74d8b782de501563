// What keeps filesend-serve from starting on Windows, said naming the path or
// the port: the open that shares nothing makes a file another program holds
// open unservable.

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

#include "base/unique_handle_windows.h"
#include "tests/support/child_process.h"
#include "tests/support/ports.h"
#include "tests/support/temp_dir.h"

namespace filesend {
namespace {

using namespace std::chrono_literals;
using test_support::ChildProcess;

constexpr auto kStartTime = 10s;

// Another program's open of the file, as an editor holds it: sharing
// nothing, or letting others only read.
WindowsHandle hold_file(const std::filesystem::path& path, DWORD access, DWORD sharing) {
    return WindowsHandle(CreateFileW(path.c_str(), access, sharing, nullptr, OPEN_EXISTING,
                                     FILE_ATTRIBUTE_NORMAL, nullptr));
}

TEST(ServeStartErrorsWindows, NameThePathOrThePortAndExitOne) {
    const test_support::TempDir dir;
    dir.write_pattern_file("data.bin", 10);
    dir.write_pattern_file("held.bin", 10);
    dir.write_pattern_file("edited.txt", 10);
    dir.make_directory("folder");
    const std::filesystem::path logs = dir.make_directory("logs");
    // A viewer that lets others read the file too, and an editor that
    // writes it and shares nothing.
    const WindowsHandle held = hold_file(dir.path() / "held.bin", GENERIC_READ, FILE_SHARE_READ);
    ASSERT_TRUE(held.valid());
    const WindowsHandle edited =
        hold_file(dir.path() / "edited.txt", GENERIC_READ | GENERIC_WRITE, 0);
    ASSERT_TRUE(edited.valid());
    const test_support::ListeningSocket busy;
    const std::string busy_port = std::to_string(busy.port());

    struct Case {
        std::vector<std::string> args;
        std::string says;
    };
    const Case cases[] = {
        {{"missing.bin"}, "filesend-serve: cannot serve 'missing.bin': no such file\n"},
        {{"folder"}, "filesend-serve: cannot serve 'folder': is a folder\n"},
        {{"held.bin"},
         "filesend-serve: cannot serve 'held.bin': another program has the file open\n"},
        {{"edited.txt"},
         "filesend-serve: cannot serve 'edited.txt': another program has the file open\n"},
        {{"NUL"}, "filesend-serve: cannot serve 'NUL': not a regular file\n"},
        {{"data.bin", "--port", busy_port},
         "filesend-serve: port " + busy_port + " is already in use\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args[0]);
        ChildProcess serve(FILESEND_SERVE_PATH, c.args, dir.path(), logs);
        EXPECT_EQ(serve.wait_for_exit(kStartTime), 1);
        EXPECT_EQ(serve.errors(), c.says);
    }
}

}  // namespace
}  // namespace filesend
