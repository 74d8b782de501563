// The terminal programs with paths of 400 characters, past the 260 of the
// Windows calls without the \\?\ form: a served file, and a fetch's -o into
// a folder that deep. What the user is shown stays the path as given.

#include <gtest/gtest.h>
#include <windows.h>

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "base/long_path.h"
#include "base/unique_handle_windows.h"
#include "base/wide_text.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"
#include "tests/tools/serve/serve_child.h"

namespace filesend {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::ChildProcess;

constexpr std::size_t kDeepPath = 400;

// Nested folders under `root` until the path is at least kDeepPath long.
fs::path make_deep_folder(const fs::path& root, const std::wstring& step) {
    // CreateDirectoryW makes only the last folder of a path, so the levels are created one by one
    // from the root down. The loop ends at the first length that reaches kDeepPath, which may be a
    // few characters past it.
    fs::path folder = root;
    while (folder.native().size() < kDeepPath) {
        folder /= step;
        EXPECT_TRUE(CreateDirectoryW(long_path(folder.native()).c_str(), nullptr))
            << "cannot make a folder " << folder.native().size() << " characters deep";
    }
    return folder;
}

// CREATE_NEW makes a file that is already there a failure. A failed ASSERT leaves only this
// function, and the calling test goes on.
void write_file(const fs::path& path, const std::string& bytes) {
    const WindowsHandle file(CreateFileW(long_path(path.native()).c_str(), GENERIC_WRITE, 0,
                                         nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL, nullptr));
    ASSERT_TRUE(file.valid());
    DWORD written = 0;
    ASSERT_TRUE(
        WriteFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
}

// Reads with a single call into a buffer of 1 MiB, so a longer file would come back cut; the
// test's 100000 bytes fit. A file that cannot be opened or read gives an empty string, which the
// caller's comparison then reports as a mismatch.
std::string read_file(const fs::path& path) {
    const WindowsHandle file(CreateFileW(long_path(path.native()).c_str(), GENERIC_READ,
                                         FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return {};
    std::string bytes(1 << 20, '\0');
    DWORD read = 0;
    if (!ReadFile(file.get(), bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr)) {
        return {};
    }
    bytes.resize(read);
    return bytes;
}

// UTF-8 can hold every character of these paths, such as 数据, which the system's own code page may
// lack.
std::string utf8(const fs::path& path) { return narrow_from_wide(path.native(), CP_UTF8); }

TEST(LongPathsWindows, AFileFourHundredCharactersDeepIsServedAndFetchedIntoSuchAFolder) {
    const test_support::TempDir dir;
    const fs::path logs = dir.make_directory("logs");
    const fs::path served = make_deep_folder(dir.path(), L"served 数据") / L"data.bin";
    const fs::path output = make_deep_folder(dir.path(), L"fetched 数据");
    ASSERT_GE(served.native().size(), kDeepPath);
    const std::string bytes = test_support::pattern_bytes(0, 100000);
    write_file(served, bytes);

    // Filled in by start_serve_child, so the fetch can only be started after it.
    std::uint16_t port = 0;
    const std::unique_ptr<ChildProcess> serve = test_support::start_serve_child(
        {FILESEND_SERVE_PATH, dir.path(), logs, 10s}, utf8(served), port, {});
    ASSERT_NE(serve, nullptr);
    ASSERT_TRUE(serve->running()) << serve->errors();

    // The output is a folder, so the fetch adds the served file's name to it: the result is read
    // from data.bin inside.
    ChildProcess fetch(
        FILESEND_FETCH_PATH,
        {"127.0.0.1", "--port", std::to_string(port), "--output", utf8(output), "--quiet"},
        dir.path(), logs);
    EXPECT_EQ(fetch.wait_for_exit(60s), 0) << fetch.errors();
    const std::string fetched = read_file(output / L"data.bin");
    EXPECT_TRUE(fetched == bytes) << "fetched " << fetched.size() << " bytes, not the "
                                  << bytes.size() << " served";
}

// What the user gave is what the text names, never its \\?\ form.
TEST(LongPathsWindows, TextsNameTheDeepPathAsGiven) {
    const test_support::TempDir dir;
    const fs::path logs = dir.make_directory("logs");
    // The folder does exist and only the file in it is missing, so the message must come from the
    // file and not from a path too long to open.
    const fs::path missing = make_deep_folder(dir.path(), L"folder") / L"missing.bin";
    ChildProcess serve(FILESEND_SERVE_PATH, {utf8(missing)}, dir.path(), logs);
    EXPECT_EQ(serve.wait_for_exit(10s), 1);
    // Comparing the whole text also shows that no other form of the path is printed anywhere in
    // it.
    EXPECT_EQ(serve.errors(),
              "filesend-serve: cannot serve '" + utf8(missing) + "': no such file\n");
}

}  // namespace
}  // namespace filesend
