/*
 * Wraps the optional-returning parsers: an empty result becomes a NotANumber quoting the text as
 * given, so 0 stays an ordinary value.
 */
#include "protocol/checked_integer_text.h"

namespace filesend {

std::int32_t integer_text_to_int32(std::string_view text) {
    const auto value = parse_integer_text32(text);
    if (!value) throw NotANumber::of_text(text);
    return *value;
}

std::int64_t integer_text_to_int64(std::string_view text) {
    const auto value = parse_integer_text64(text);
    if (!value) throw NotANumber::of_text(text);
    return *value;
}

}  // namespace filesend
