#pragma once
// The protocol's integer text (protocol/integer_text.h) read where a text
// that is no number is an error.

#include <cstdint>
#include <string_view>

#include "protocol/integer_text.h"

namespace filesend {

// As parse_integer_text32/64; no integer text throws NotANumber
// "'<text>' is not a valid integer value".
std::int32_t integer_text_to_int32(std::string_view text);
std::int64_t integer_text_to_int64(std::string_view text);

}  // namespace filesend
