/*
 * Parses the whole text as a decimal number, then leaves the range to checked_port.
 */
#include "tools/common/port_option.h"

#include <charconv>
#include <cstdint>
#include <string>

#include "protocol/checked_integer_text.h"
#include "protocol/port.h"

namespace filesend {

std::uint16_t port_option(std::string_view text) {
    std::int32_t value = 0;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    // "80x" parses as 80 but stops before the end, so it is refused too.
    if (error != std::errc{} || stop != end) {
        throw NotANumber("The port must be a number: " + std::string(text));
    }
    return checked_port(value);
}

}  // namespace filesend
