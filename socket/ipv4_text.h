#pragma once
// IPv4 addresses (in network byte order, as the socket calls take them) as
// people read them.

#include <array>
#include <cstdint>
#include <string>

namespace filesend {

// The four bytes as they go on the wire, first byte first.
std::array<unsigned char, 4> ipv4_bytes(std::uint32_t network_order);

// The address as one number whose highest byte is the first on the wire,
// for masks and comparisons.
std::uint32_t ipv4_host_order(std::uint32_t network_order);

// "a.b.c.d".
std::string dotted_text(std::uint32_t address);

// "a.b.c.d:port"; the port in host byte order.
std::string endpoint_text(std::uint32_t address, std::uint16_t port);

}  // namespace filesend
