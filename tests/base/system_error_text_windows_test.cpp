// The system error texts of the Windows build: the system's own wide text,
// in UTF-8, in the user's language.
#include <gtest/gtest.h>
#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/system_error_text.h"

namespace filesend {
namespace {

struct LocalFreeText {
    void operator()(wchar_t* text) const { LocalFree(text); }
};

std::wstring system_wide_text(DWORD code) {
    wchar_t* buffer = nullptr;
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    const std::unique_ptr<wchar_t, LocalFreeText> owned(buffer);
    return length == 0 ? std::wstring() : std::wstring(buffer, length);
}

// The UTF-16 text of UTF-8 bytes; fails the test when they are no UTF-8.
std::wstring wide_from_utf8(const std::string& text) {
    const int size = static_cast<int>(text.size());
    const int length =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    EXPECT_GT(length, 0) << "not UTF-8: " << text;
    std::wstring wide(static_cast<std::size_t>(length > 0 ? length : 0), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), length);
    return wide;
}

bool is_trimmed_tail(wchar_t c) { return c <= 0x20 || c == 0x7F || c == L'.'; }

// What a message must hold: the system's text, read back from UTF-8, with only
// its tail of blanks, line breaks and periods gone.
TEST(SystemErrorTextWindows, IsTheSystemsOwnTextInUtf8) {
    const std::vector<DWORD> codes = {
        ERROR_FILE_NOT_FOUND, ERROR_PATH_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_SHARING_VIOLATION,
        ERROR_FILE_EXISTS,    ERROR_INVALID_NAME,   WSAECONNRESET,       WSAEADDRINUSE};
    for (const DWORD code : codes) {
        SCOPED_TRACE("error " + std::to_string(code));
        const std::wstring system = system_wide_text(code);
        const std::string text = system_error_text(static_cast<int>(code));
        if (system.empty()) {
            EXPECT_EQ(text, "Unknown error " + std::to_string(code));
            continue;
        }
        const std::wstring read_back = wide_from_utf8(text);
        ASSERT_FALSE(read_back.empty());
        EXPECT_FALSE(is_trimmed_tail(read_back.back())) << text;
        EXPECT_EQ(system.substr(0, read_back.size()), read_back);
        for (std::size_t i = read_back.size(); i < system.size(); ++i) {
            EXPECT_TRUE(is_trimmed_tail(system[i])) << "cut off at " << i;
        }
    }
}

// In a Chinese user language the texts are Chinese, and must arrive as UTF-8,
// not in the ANSI code page. Under Wine, ctest runs this with
// LC_ALL=zh_CN.UTF-8.
TEST(SystemErrorTextWindows, ChineseTextIsUtf8) {
    if (PRIMARYLANGID(GetThreadUILanguage()) != LANG_CHINESE) {
        GTEST_SKIP() << "needs a Chinese user interface language";
    }
    const std::string text = system_error_text(ERROR_FILE_NOT_FOUND);
    const std::wstring read_back = wide_from_utf8(text);
    const auto is_cjk = [](wchar_t c) { return c >= 0x4E00 && c <= 0x9FFF; };
    EXPECT_TRUE(std::any_of(read_back.begin(), read_back.end(), is_cjk)) << text;
    EXPECT_EQ(system_wide_text(ERROR_FILE_NOT_FOUND).substr(0, read_back.size()), read_back);
}

}  // namespace
}  // namespace filesend
