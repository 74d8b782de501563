/*
 * Turns an IPv4 address held in network byte order into bytes, a comparable number or text, with
 * ipv4_bytes as the one place that reads its memory layout.
 */
#include "socket/ipv4_text.h"

#include <cstring>

namespace filesend {

std::array<unsigned char, 4> ipv4_bytes(std::uint32_t network_order) {
    std::array<unsigned char, 4> bytes{};
    std::memcpy(bytes.data(), &network_order, bytes.size());
    return bytes;
}

std::uint32_t ipv4_host_order(std::uint32_t network_order) {
    const std::array<unsigned char, 4> bytes = ipv4_bytes(network_order);
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
           (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
}

std::string dotted_text(std::uint32_t address) {
    const std::array<unsigned char, 4> bytes = ipv4_bytes(address);
    return std::to_string(bytes[0]) + '.' + std::to_string(bytes[1]) + '.' +
           std::to_string(bytes[2]) + '.' + std::to_string(bytes[3]);
}

std::string endpoint_text(std::uint32_t address, std::uint16_t port) {
    return dotted_text(address) + ':' + std::to_string(port);
}

}  // namespace filesend
