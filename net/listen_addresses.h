#pragma once
// Where receivers can reach a service that listens on every IPv4 interface.

#include <string>
#include <vector>

namespace filesend {

// Every non-loopback IPv4 address of the machine's interfaces that are up,
// in dotted form, without repeats; just "127.0.0.1" when there is none.
std::vector<std::string> listen_addresses();

}  // namespace filesend
