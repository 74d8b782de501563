#pragma once
// The fetch's standard streams as each system has them
// (fetch_console_posix.cpp, fetch_console_windows.cpp).

#include <span>

namespace filesend {

// Which of standard output and error were closed when the program started.
struct ClosedAtStart {
    bool output = false;
    bool error = false;
};

// Readies the standard streams before anything else is opened: on POSIX a
// closed one gets /dev/null (see core/standard_streams.h) and a reader of
// standard output that goes away is a write failure, not a kill; on
// Windows standard output takes bytes unchanged and the console shows
// UTF-8.
ClosedAtStart prepare_standard_streams();

// Whether standard error is a terminal (a console), where progress is drawn.
bool error_stream_is_terminal();

// Writes every byte to standard output, unchanged. Throws FetchError.
void write_to_standard_output(std::span<const char> bytes);

}  // namespace filesend
