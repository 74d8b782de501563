#pragma once
// Reading the port box.

#include <cstdint>
#include <string_view>

#include "base/error.h"
#include "protocol/default_port.h"

namespace filesend {

// A port outside 1 to 65535: "Port %d is outside 1 to 65535".
FILESEND_ERROR_KIND(PortOutOfRange);

// The port box's text read as a 32-bit integer text, else kDefaultPort.
std::int32_t port_from_text(std::string_view text);

// The value as a TCP port; outside 1..65535 throws PortOutOfRange
// "Port <value> is outside 1 to 65535".
std::uint16_t checked_port(std::int32_t value);

}  // namespace filesend
