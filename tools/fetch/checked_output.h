#pragma once
// The lines a fetch ends with carry what the user checks the file with: a
// line that cannot be written is a failure, never a silent exit 0.

#include <cstdio>
#include <string>

namespace filesend {

// A standard stream the lines go to, and whether it was closed when the
// program started (it then writes into /dev/null, which never fails).
struct CheckedStream {
    std::FILE* file;
    const char* name;  // "standard output"
    bool closed_at_start = false;
};

// Writes the text and flushes it. Throws FetchError "Cannot write WHAT to
// NAME: REASON" when the stream was closed or the write fails.
void write_checked(const CheckedStream& stream, const std::string& text, const char* what);

}  // namespace filesend
