#pragma once
// The file's bytes to standard output, unchanged, on each system (one file
// per system); the text streams are tools/common's (terminal_stream.h).

#include <span>

namespace filesend {

// Writes every byte to standard output. Throws FetchWriteCutShort, with
// the bytes the output took before it failed.
void write_to_standard_output(std::span<const char> bytes);

}  // namespace filesend
