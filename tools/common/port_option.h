#pragma once
// The --port value of the terminal programs: a whole number from 1 to 65535
// and nothing else, so that a typing slip never serves or fetches elsewhere.

#include <cstdint>
#include <string_view>

namespace filesend {

// NotANumber "The port must be a number: <text>" for anything but a whole
// number; PortOutOfRange "Port <n> is outside 1 to 65535" for a number outside.
std::uint16_t port_option(std::string_view text);

}  // namespace filesend
