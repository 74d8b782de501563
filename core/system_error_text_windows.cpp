/*
 * Asks Windows for the text of an error number and returns it as UTF-8, or an empty string when
 * there is none.
 */
#include <windows.h>

#include <memory>
#include <string>
#include <string_view>

#include "core/system_error_text_platform.h"

namespace filesend {
namespace {

// The system allocates the message text on the local heap, so it must go back through LocalFree,
// not delete.
struct LocalFreeText {
    void operator()(wchar_t* text) const { LocalFree(text); }
};

std::string utf8_from(std::wstring_view text) {
    if (text.empty()) return {};
    const int wide_length = static_cast<int>(text.size());
    // The first call only measures: "é" is one wide character but two UTF-8 bytes. The second
    // fills the string.
    const int length =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), wide_length, nullptr, 0, nullptr, nullptr);
    std::string utf8(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), wide_length, utf8.data(), length, nullptr,
                        nullptr);
    return utf8;
}

}  // namespace

std::string system_error_description(int errnum) {
    wchar_t* buffer = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER the buffer argument receives the
    // address of the text the system allocates.
    const DWORD length = FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, static_cast<DWORD>(errnum), 0, reinterpret_cast<wchar_t*>(&buffer), 0, nullptr);
    // Owned before the length test, so both returns free it; a null buffer is left alone.
    const std::unique_ptr<wchar_t, LocalFreeText> owned(buffer);
    if (length == 0) return {};
    return utf8_from({buffer, length});
}

}  // namespace filesend
