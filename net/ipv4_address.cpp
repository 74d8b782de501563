#include "net/ipv4_address.h"

#include <array>

#include "core/errors.h"
#include "net/listen_addresses.h"
#include "socket/ipv4_text.h"

namespace filesend {
namespace {

bool is_multicast(std::uint32_t network_order) {
    return (ipv4_bytes(network_order)[0] >> 4) == 0xE;
}

// Host order. Every host bit set, in a subnet that has more than two
// addresses (a /31 link uses both of its addresses for hosts).
bool is_broadcast_of(std::uint32_t address, std::uint32_t subnet_address, std::uint32_t mask) {
    const std::uint32_t host_bits = ~mask;
    if (host_bits < 3) return false;
    return (address & mask) == (subnet_address & mask) && (address & host_bits) == host_bits;
}

// 127.0.0.0/8, in host order: every machine has it, whether or not its
// interface list names it.
constexpr std::uint32_t kLoopbackNet = 0x7F000000;
constexpr std::uint32_t kLoopbackMask = 0xFF000000;

}  // namespace

bool is_directed_broadcast(std::uint32_t address, std::span<const InterfaceAddress> interfaces) {
    for (const InterfaceAddress& interface : interfaces) {
        if (interface.address == address) return false;
    }
    const std::uint32_t host = ipv4_host_order(address);
    if (is_broadcast_of(host, kLoopbackNet, kLoopbackMask)) return true;
    for (const InterfaceAddress& interface : interfaces) {
        if (is_broadcast_of(host, ipv4_host_order(interface.address),
                            ipv4_host_order(interface.mask))) {
            return true;
        }
    }
    return false;
}

std::uint32_t listen_address_from_text(const std::string& text) {
    return listen_address_from_text(text, interface_addresses());
}

std::uint32_t listen_address_from_text(const std::string& text,
                                       std::span<const InterfaceAddress> interfaces) {
    std::uint32_t address = 0;
    if (!parse_dotted_ipv4(text, address)) {
        throw NotAnAddress("'" + text + "' is not an IPv4 address");
    }
    if (address == 0xFFFFFFFFu || is_directed_broadcast(address, interfaces)) {
        throw NotAnAddress("'" + text + "' is a broadcast address: nothing can connect to it");
    }
    if (is_multicast(address)) {
        throw NotAnAddress("'" + text + "' is a multicast address: nothing can connect to it");
    }
    return address;
}

}  // namespace filesend
