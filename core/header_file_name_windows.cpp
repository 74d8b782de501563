#include <windows.h>

#include <algorithm>
#include <string>

#include "core/header_file_name.h"

namespace filesend {
namespace {

std::wstring wide_from_utf8(std::string_view text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), size, wide.data(), length);
    return wide;
}

// The text in the ANSI code page with the system's default for characters
// the code page cannot hold.
std::string ansi_from_wide(std::wstring_view text) {
    if (text.empty()) return {};
    const int size = static_cast<int>(text.size());
    const int length =
        WideCharToMultiByte(CP_ACP, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string ansi(static_cast<std::size_t>(length), '\0');
    WideCharToMultiByte(CP_ACP, 0, text.data(), size, ansi.data(), length, nullptr, nullptr);
    return ansi;
}

// Where the name starts: after the last '\' or ':' that is a character of its
// own, not the trail byte of a double-byte character.
std::size_t name_start(std::string_view ansi) {
    const UINT code_page = GetACP();
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < ansi.size()) {
        const auto byte = static_cast<BYTE>(ansi[i]);
        if (IsDBCSLeadByteEx(code_page, byte) && i + 1 < ansi.size()) {
            i += 2;
            continue;
        }
        ++i;
        if (byte == '\\' || byte == ':') start = i;
    }
    return start;
}

}  // namespace

std::string header_file_name(std::string_view file_name_text) {
    const std::string ansi = ansi_from_wide(wide_from_utf8(file_name_text));
    std::string name = ansi.substr(name_start(ansi));
    std::replace(name.begin(), name.end(), '\r', '_');
    std::replace(name.begin(), name.end(), '\n', '_');
    return name;
}

}  // namespace filesend
