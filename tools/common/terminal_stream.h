#pragma once
// The terminal programs' standard output and error, alike on every platform:
// UTF-8 text shown as such on a terminal or console, bytes unchanged into a
// file or pipe, the terminal's width, and writes that report a reader who
// left instead of ending the program, and the local clock of the times they
// print.

#include <cstdio>
#include <ctime>
#include <string_view>

namespace filesend {

// Call first thing in a program, before anything is written.
void prepare_standard_streams();

// A terminal that takes the cursor moves of a live display.
bool is_terminal(std::FILE* stream);

// The width of the terminal or console; 80 when it tells none.
int terminal_columns(std::FILE* stream);

// Writes the UTF-8 text whole and flushes it; false when it could not.
bool write_text(std::FILE* stream, std::string_view text);

// The local calendar time of a moment, safe from any thread.
std::tm local_time(std::time_t seconds);

}  // namespace filesend
