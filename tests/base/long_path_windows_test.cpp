// The \\?\ form the Windows file calls are given, so that a path of any
// length reaches the file system as the user meant it.

#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "base/long_path.h"

namespace filesend {
namespace {

std::wstring current_folder() {
    std::wstring folder(GetCurrentDirectoryW(0, nullptr), L'\0');
    folder.resize(GetCurrentDirectoryW(static_cast<DWORD>(folder.size()), folder.data()));
    return folder;
}

TEST(LongPath, AbsoluteAndPrefixedAsTheSystemResolvesIt) {
    const std::wstring deep(400, L'x');
    struct Case {
        std::wstring given;
        std::wstring expected;
    };
    const Case cases[] = {
        {LR"(C:\data\file.bin)", LR"(\\?\C:\data\file.bin)"},
        // Slashes, `.` and `..` resolved, as the \\?\ form would not.
        {LR"(C:/data/./old/../file.bin)", LR"(\\?\C:\data\file.bin)"},
        {LR"(C:\)" + deep + LR"(\file.bin)", LR"(\\?\C:\)" + deep + LR"(\file.bin)"},
        {LR"(\\server\share\file.bin)", LR"(\\?\UNC\server\share\file.bin)"},
        {LR"(//server/share/file.bin)", LR"(\\?\UNC\server\share\file.bin)"},
        // Already in a form the system takes whole.
        {LR"(\\?\C:\data\file.bin)", LR"(\\?\C:\data\file.bin)"},
        {LR"(\\?\UNC\server\share\file.bin)", LR"(\\?\UNC\server\share\file.bin)"},
        {LR"(\\.\pipe\filesend)", LR"(\\.\pipe\filesend)"},
        {L"NUL", L"NUL"},
        {L"", L""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(long_path(c.given), c.expected) << c.given.size() << " characters given";
    }
}

TEST(LongPath, ARelativePathIsTakenFromTheCurrentFolder) {
    const std::wstring folder = current_folder();
    ASSERT_GE(folder.size(), 3u);
    ASSERT_EQ(folder[1], L':') << "the tests run from a drive's folder";
    const std::wstring in_folder = folder.ends_with(L'\\') ? folder : folder + L'\\';
    EXPECT_EQ(long_path(L"file.bin"), LR"(\\?\)" + in_folder + L"file.bin");
    EXPECT_EQ(long_path(LR"(sub\..\file.bin)"), LR"(\\?\)" + in_folder + L"file.bin");
    EXPECT_EQ(long_path(L"."), LR"(\\?\)" + folder);
}

}  // namespace
}  // namespace filesend
