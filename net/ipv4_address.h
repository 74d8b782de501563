#pragma once
// IPv4 addresses to listen on, as the service takes them and tells them.

#include <cstdint>
#include <span>
#include <string>

#include "socket/ipv4_text.h"

namespace filesend {

// Every interface (INADDR_ANY), in network byte order like every address here.
inline constexpr std::uint32_t kEveryInterface = 0;

// An address of one of the machine's interfaces and the mask of its subnet,
// both in network byte order.
struct InterfaceAddress {
    std::uint32_t address = 0;
    std::uint32_t mask = 0;
};

// The address of a dotted IPv4 text. NotAnAddress when the text is no IPv4
// address, or names a broadcast (the limited one, or that of the subnet of
// one of the interfaces or of 127.0.0.0/8) or a multicast group, which a
// listener can be bound to but no receiver can ever connect to. The first
// form asks the system for its interfaces (see net/listen_addresses.h).
std::uint32_t listen_address_from_text(const std::string& text);
std::uint32_t listen_address_from_text(const std::string& text,
                                       std::span<const InterfaceAddress> interfaces);

// True when the address is the broadcast address of the subnet of one of the
// interfaces, or of the loopback net 127.0.0.0/8, and no interface's own
// address. Subnets of 31 and 32 bits have no broadcast address.
bool is_directed_broadcast(std::uint32_t address, std::span<const InterfaceAddress> interfaces);

}  // namespace filesend
