/*
 * Keeps reading and range checking apart: "abc" gives kDefaultPort, while "70000" is read as a
 * number and refused only by checked_port.
 */
#include "protocol/port.h"

#include <cstdio>

#include "protocol/integer_text.h"

namespace filesend {

std::int32_t port_from_text(std::string_view text) {
    return parse_integer_text32(text).value_or(kDefaultPort);
}

std::uint16_t checked_port(std::int32_t value) {
    if (value < 1 || value > 65535) {
        char message[64];
        std::snprintf(message, sizeof message, "Port %d is outside 1 to 65535", value);
        throw PortOutOfRange(message);
    }
    return static_cast<std::uint16_t>(value);
}

}  // namespace filesend
