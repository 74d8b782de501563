#pragma once
// What each platform's file (ipv4_address_posix.cpp, ipv4_address_windows.cpp)
// supplies to ipv4_address.cpp.

#include <cstdint>
#include <string>

namespace filesend {

// The system's reading of a dotted IPv4 text, in network byte order; false
// when the text is no IPv4 address.
bool parse_dotted_ipv4(const std::string& text, std::uint32_t& network_order);

}  // namespace filesend
