#include <windows.h>

#include "client/utf8_text.h"
#include "client/windows_folder_names.h"
#include "core/wide_text.h"
#include "tools/fetch/local_names.h"

namespace filesend {
namespace {

bool is_utf8(std::string_view bytes) {
    while (!bytes.empty()) {
        const Utf8Char c = decode_utf8(bytes);
        if (c.length == 0) return false;
        bytes.remove_prefix(c.length);
    }
    return true;
}

std::wstring wide_from_ansi(const std::string& bytes) {
    const int size = static_cast<int>(bytes.size());
    const int length = MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, nullptr, 0);
    if (length <= 0) return {};
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_ACP, 0, bytes.data(), size, wide.data(), length);
    return wide;
}

}  // namespace

std::string local_name_of(const std::string& received) {
    if (is_utf8(received)) return received;
    return narrow_from_wide(wide_from_ansi(received), CP_UTF8);
}

std::string local_unusable_name_reason(std::string_view name) {
    return windows_unusable_name_reason(name);
}

const char* local_names_help() {
    return "A name the sender gives that is not UTF-8 is read in the system's ANSI code\n"
           "page, as a sender on Windows writes it. Names a Windows folder cannot hold\n"
           "(CON, PRN, AUX, NUL, COM1-9, LPT1-9 with any extension, a trailing dot or\n"
           "space, any of <>:\"/\\|?*) are refused: choose a file with --output PATH.\n";
}

}  // namespace filesend
