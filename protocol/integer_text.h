#pragma once
// The one reading of a text as a signed number, shared by offsets and the
// port box: leading blanks (0x20 only), at most one sign, then decimal digits
// or hexadecimal digits after "$", "X", "x", "0X" or "0x", nothing after.
// Hexadecimal digits are read as a bit pattern of the width, so the top bit
// gives a negative number; "-" negates either kind.

#include <cstdint>
#include <optional>
#include <string_view>

namespace filesend {

// Decimal within int32, hexadecimal with at most 8 significant digits.
std::optional<std::int32_t> parse_integer_text32(std::string_view text);
// Decimal within int64, hexadecimal with at most 16 significant digits.
std::optional<std::int64_t> parse_integer_text64(std::string_view text);

}  // namespace filesend
