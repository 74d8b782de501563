#pragma once
// The sender's answer to BEGIN: "<size>|<name>" followed by CR LF, the size
// in decimal, the name the rest of the line (it may hold further "|").

#include <cstdint>
#include <string>
#include <string_view>

namespace filesend {

struct FileHeader {
    std::int64_t size = 0;
    std::string name;  // raw bytes as the sender sent them
};

// The line without its line end. The name's bytes go out as given: the
// sender makes CR and LF in it '_' first (core/header_file_name.h).
std::string header_line_text(std::int64_t size, std::string_view name);

// What is wrong with a header line, if anything.
enum class HeaderLineFault { none, no_bar, no_decimal_size, size_too_large };

struct HeaderLineReading {
    HeaderLineFault fault = HeaderLineFault::none;
    FileHeader header;  // when fault is none
};

// Reads the line without its line end strictly, as bytes from the network:
// one or more ASCII digits (no sign, no blank) that fit a signed 64-bit
// size, then "|", then the name.
HeaderLineReading read_header_line(std::string_view line);

}  // namespace filesend
