#pragma once
// The machine's IPv4 interfaces: where receivers can reach a service that
// listens on every one, and the subnets they are on.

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

}  // namespace filesend
