#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <string>

#include "base/wide_text.h"
#include "tools/common/terminal_stream.h"

namespace filesend {
namespace {

constexpr int kDefaultColumns = 80;

HANDLE handle_of(std::FILE* stream) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(_fileno(stream)));
}

// False when the handle is no console.
bool console_mode(HANDLE handle, DWORD& mode) { return GetConsoleMode(handle, &mode) != 0; }

void prepare_console(std::FILE* stream) {
    // No "\n" to "\r\n" translation: a file or pipe gets the bytes Linux
    // writes, and a console moves to the next line on "\n" alone.
    _setmode(_fileno(stream), _O_BINARY);
    const HANDLE handle = handle_of(stream);
    DWORD mode = 0;
    if (console_mode(handle, mode)) {
        SetConsoleMode(handle, mode | ENABLE_PROCESSED_OUTPUT | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
    }
}

bool write_console(HANDLE console, std::string_view text) {
    std::wstring wide = wide_from_utf8(text);
    std::wstring_view left = wide;
    while (!left.empty()) {
        DWORD written = 0;
        if (!WriteConsoleW(console, left.data(), static_cast<DWORD>(left.size()), &written,
                           nullptr) ||
            written == 0) {
            return false;
        }
        left.remove_prefix(written);
    }
    return true;
}

}  // namespace

void prepare_standard_streams() {
    // For text that reaches the console some other way than write_text.
    SetConsoleOutputCP(CP_UTF8);
    prepare_console(stdout);
    prepare_console(stderr);
}

bool is_terminal(std::FILE* stream) {
    DWORD mode = 0;
    return console_mode(handle_of(stream), mode) && (mode & ENABLE_VIRTUAL_TERMINAL_PROCESSING);
}

int terminal_columns(std::FILE* stream) {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(handle_of(stream), &info)) return kDefaultColumns;
    const int columns = info.srWindow.Right - info.srWindow.Left + 1;
    return columns > 0 ? columns : kDefaultColumns;
}

// UTF-16 to a console, whatever its code page; bytes to anything else.
bool write_text(std::FILE* stream, std::string_view text) {
    const HANDLE handle = handle_of(stream);
    DWORD mode = 0;
    if (console_mode(handle, mode)) return std::fflush(stream) == 0 && write_console(handle, text);
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size() &&
           std::fflush(stream) == 0;
}

std::tm local_time(std::time_t seconds) {
    std::tm local{};
    localtime_s(&local, &seconds);
    return local;
}

}  // namespace filesend
