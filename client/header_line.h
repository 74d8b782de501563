#pragma once
// The server's answer to BEGIN: "size|name" followed by CR LF.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace filesend {

struct FileHeader {
    std::int64_t size = 0;
    std::string name;  // raw bytes as the server sent them; see received_name.h
};

// A longer header line is taken as a misbehaving server, not read on.
inline constexpr std::size_t kMaxHeaderLineLength = 16384;

// Parses the line without its line end. The line comes from the network, so
// it is checked strictly: one or more ASCII digits (no sign, no blank) that
// fit a signed 64-bit size, then "|", then the name (which may hold further
// "|"). Throws FetchError saying what is wrong.
FileHeader parse_header_line(std::string_view line);

// The text shown to the user for bytes that came from the network: printable
// UTF-8 stays; every byte of a control character (C0, DEL, C1), of a
// character that changes the layout, or that is no valid UTF-8 becomes \xNN.
std::string printable_text(std::string_view bytes);

}  // namespace filesend
