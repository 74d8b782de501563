/*
 * Sets up and writes the standard streams through their Win32 handles. Closed streams are left
 * untouched, and the write loop ends only when all bytes are out or FetchError is thrown.
 */
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <algorithm>
#include <cstdio>
#include <string>

#include "client/fetch_error.h"
#include "core/system_error_text.h"
#include "tools/fetch/fetch_console.h"

namespace filesend {
namespace {

// GetStdHandle gives null when the process has no such stream and INVALID_HANDLE_VALUE when the
// call fails.
bool is_closed(DWORD which) {
    const HANDLE handle = ::GetStdHandle(which);
    return handle == nullptr || handle == INVALID_HANDLE_VALUE;
}

// GetConsoleMode succeeds only on a console handle, so a file or a pipe gives false.
bool is_console(DWORD which) {
    DWORD mode = 0;
    return ::GetConsoleMode(::GetStdHandle(which), &mode) != 0;
}

}  // namespace

ClosedAtStart prepare_standard_streams() {
    // The lines go out as on Linux: no CR added before each line end. A
    // stream closed at start has no descriptor to set.
    if (!is_closed(STD_OUTPUT_HANDLE)) _setmode(_fileno(stdout), _O_BINARY);
    if (!is_closed(STD_ERROR_HANDLE)) _setmode(_fileno(stderr), _O_BINARY);
    // The program's texts are UTF-8.
    if (is_console(STD_OUTPUT_HANDLE) || is_console(STD_ERROR_HANDLE)) {
        ::SetConsoleOutputCP(CP_UTF8);
    }
    return {is_closed(STD_OUTPUT_HANDLE), is_closed(STD_ERROR_HANDLE)};
}

bool error_stream_is_terminal() { return is_console(STD_ERROR_HANDLE); }

void write_to_standard_output(std::span<const char> bytes) {
    const HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
    while (!bytes.empty()) {
        // WriteFile counts in a DWORD, so a larger span goes out in pieces of at most 1 GiB.
        const DWORD wanted = static_cast<DWORD>(std::min<std::size_t>(bytes.size(), 1 << 30));
        DWORD written = 0;
        // A success that wrote nothing also counts as failure, or the loop would never end.
        if (::WriteFile(output, bytes.data(), wanted, &written, nullptr) == 0 || written == 0) {
            const DWORD error = ::GetLastError();
            throw FetchError(
                std::string("Writing to standard output failed: ") +
                system_error_text(static_cast<int>(error != 0 ? error : ERROR_WRITE_FAULT)));
        }
        bytes = bytes.subspan(written);
    }
}

}  // namespace filesend
