#pragma once
// The longest line either side reads: bytes before the LF, a CR included.
// A longer request line fails the connection (LineTooLong); a longer header
// line is taken as a misbehaving server.

#include <cstdint>

namespace filesend {

inline constexpr std::int32_t kMaxLineLength = 16384;

}  // namespace filesend
