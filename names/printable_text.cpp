/*
 * Walks the bytes one decoded character at a time, copying or escaping each, so the result is
 * valid UTF-8 whatever came in.
 */
#include "names/printable_text.h"

#include <cstdio>

#include "names/utf8_text.h"

namespace filesend {

std::string printable_text(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    while (!bytes.empty()) {
        const Utf8Char c = decode_utf8(bytes);
        const bool shown_as_is =
            c.length > 0 && !is_control(c.code_point) && !changes_layout(c.code_point);
        // A byte that starts no character is taken alone, so the loop always advances and decoding
        // resumes at the next byte.
        const std::size_t length = c.length > 0 ? c.length : 1;
        if (shown_as_is) {
            text.append(bytes.substr(0, length));
        } else {
            for (const char byte : bytes.substr(0, length)) {
                char escaped[5];
                // Without the cast a negative char would be sign-extended: 0xE2 would print as
                // \xFFFFFFE2 and be cut off by the buffer.
                std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(byte));
                text += escaped;
            }
        }
        bytes.remove_prefix(length);
    }
    return text;
}

}  // namespace filesend
