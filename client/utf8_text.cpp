/*
 * Decodes UTF-8 strictly, one character at a time, and sorts code points into controls and layout
 * changers. is_utf8 walks a text by the lengths decode_utf8 returns, a length of 0 marking the
 * invalid spot.
 */
#include "client/utf8_text.h"

namespace filesend {
namespace {

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

Utf8Char decode_utf8(std::string_view bytes) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80) return {1, lead};
    std::size_t length = 0;
    char32_t code_point = 0;
    char32_t smallest = 0;
    // 0xC0 and 0xC1 could only begin overlong forms, and leads above 0xF4 only values past
    // U+10FFFF.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code_point = lead & 0x1F, smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code_point = lead & 0x0F, smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code_point = lead & 0x07, smallest = 0x10000;
    } else {
        return {};
    }
    if (bytes.size() < length) return {};
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (!is_continuation(byte)) return {};
        // Each continuation byte adds six bits: E2 82 AC goes 0x2, 0x82, 0x20AC.
        code_point = (code_point << 6) | (byte & 0x3F);
    }
    const bool surrogate = code_point >= 0xD800 && code_point <= 0xDFFF;
    // The lead byte alone does not rule these out: E0 80 80 decodes to 0, below 0x800, and F4 90
    // 80 80 to 0x110000.
    if (code_point < smallest || surrogate || code_point > 0x10FFFF) return {};
    return {length, code_point};
}

bool is_utf8(std::string_view bytes) {
    while (!bytes.empty()) {
        const Utf8Char c = decode_utf8(bytes);
        if (c.length == 0) return false;
        bytes.remove_prefix(c.length);
    }
    return true;
}

bool is_control(char32_t code_point) {
    return code_point < 0x20 || (code_point >= 0x7F && code_point <= 0x9F);
}

bool changes_layout(char32_t code_point) {
    return code_point == 0x061C || code_point == 0x200E || code_point == 0x200F ||
           (code_point >= 0x2028 && code_point <= 0x202E) ||
           (code_point >= 0x2066 && code_point <= 0x2069);
}

}  // namespace filesend
