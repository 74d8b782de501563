#include "client/header_line.h"

#include <charconv>
#include <cstdio>

#include "client/fetch_error.h"
#include "client/utf8_text.h"

namespace filesend {

FileHeader parse_header_line(std::string_view line) {
    const std::size_t bar = line.find('|');
    if (bar == std::string_view::npos) {
        throw FetchError("The server's header line has no '|': \"" + printable_text(line) + "\"");
    }
    const std::string_view digits = line.substr(0, bar);
    const bool all_digits =
        !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
    if (!all_digits) {
        throw FetchError("The server's header line has no decimal size before '|': \"" +
                         printable_text(line) + "\"");
    }
    FileHeader header;
    const auto [end, ec] =
        std::from_chars(digits.data(), digits.data() + digits.size(), header.size);
    if (ec != std::errc{} || end != digits.data() + digits.size()) {
        throw FetchError("The server's file size is too large: " + std::string(digits));
    }
    header.name = std::string(line.substr(bar + 1));
    return header;
}

std::string printable_text(std::string_view bytes) {
    std::string text;
    text.reserve(bytes.size());
    while (!bytes.empty()) {
        const Utf8Char c = decode_utf8(bytes);
        const bool shown_as_is =
            c.length > 0 && !is_control(c.code_point) && !changes_layout(c.code_point);
        const std::size_t length = c.length > 0 ? c.length : 1;
        if (shown_as_is) {
            text.append(bytes.substr(0, length));
        } else {
            for (const char byte : bytes.substr(0, length)) {
                char escaped[5];
                std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned char>(byte));
                text += escaped;
            }
        }
        bytes.remove_prefix(length);
    }
    return text;
}

}  // namespace filesend
