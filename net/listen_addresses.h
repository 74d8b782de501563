#pragma once
// The system's view of IPv4 addresses: the machine's interfaces (where
// receivers can reach a service that listens on every one, and the subnets
// they are on) and its reading of a dotted address. Each platform's file
// (listen_addresses_posix.cpp, listen_addresses_windows.cpp) asks its system.

#include <cstdint>
#include <string>
#include <vector>

#include "net/ipv4_address.h"

namespace filesend {

// Every IPv4 address of the machine's interfaces with its subnet mask,
// loopback and interfaces that are down included; empty when the system
// cannot list them.
std::vector<InterfaceAddress> interface_addresses();

// Every non-loopback IPv4 address of the machine's interfaces that are up,
// in dotted form, without repeats; just "127.0.0.1" when there is none.
std::vector<std::string> listen_addresses();

// The system's reading of a dotted IPv4 text, in network byte order; false
// when the text is no IPv4 address.
bool parse_dotted_ipv4(const std::string& text, std::uint32_t& network_order);

}  // namespace filesend
