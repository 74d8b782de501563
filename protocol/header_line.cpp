/*
 * Writes and reads the header line, splitting at the first bar: "12|a|b" gives size 12 and name
 * "a|b". Reading returns at the first fault found, so a caller looks at fault before it uses
 * header.
 */
#include "protocol/header_line.h"

#include <charconv>
#include <system_error>

namespace filesend {

std::string header_line_text(std::int64_t size, std::string_view name) {
    std::string text = std::to_string(size);
    text += '|';
    text += name;
    return text;
}

HeaderLineReading read_header_line(std::string_view line) {
    HeaderLineReading reading;
    const std::size_t bar = line.find('|');
    if (bar == std::string_view::npos) {
        reading.fault = HeaderLineFault::no_bar;
        return reading;
    }
    const std::string_view digits = line.substr(0, bar);
    // from_chars alone would take a leading minus and stop quietly at a stray character; once only
    // digits remain, overflow is the one way it can fail.
    const bool all_digits =
        !digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos;
    if (!all_digits) {
        reading.fault = HeaderLineFault::no_decimal_size;
        return reading;
    }
    const auto [end, ec] =
        std::from_chars(digits.data(), digits.data() + digits.size(), reading.header.size);
    if (ec != std::errc{} || end != digits.data() + digits.size()) {
        reading.fault = HeaderLineFault::size_too_large;
        return reading;
    }
    reading.header.name = std::string(line.substr(bar + 1));
    return reading;
}

}  // namespace filesend
