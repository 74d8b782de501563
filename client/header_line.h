#pragma once
// The receiving side's reading of the server's answer to BEGIN
// (protocol/header_line.h): a line that is no header line is a FetchError.

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "protocol/header_line.h"
#include "protocol/line_limit.h"

namespace filesend {

// A longer header line is taken as a misbehaving server, not read on. The
// name of a FileHeader is raw bytes; see names/received_name.h.
inline constexpr auto kMaxHeaderLineLength = static_cast<std::size_t>(kMaxLineLength);

// Parses the line without its line end (read_header_line). Throws
// FetchError saying what is wrong.
FileHeader parse_header_line(std::string_view line);

}  // namespace filesend
