#include "net/ipv4_address.h"

#include <array>
#include <cstring>

#include "core/errors.h"
#include "net/ipv4_address_platform.h"

namespace filesend {
namespace {

// The four bytes as they go on the wire, first byte first.
std::array<unsigned char, 4> bytes_of(std::uint32_t network_order) {
    std::array<unsigned char, 4> bytes{};
    std::memcpy(bytes.data(), &network_order, bytes.size());
    return bytes;
}

bool is_multicast(std::uint32_t network_order) { return (bytes_of(network_order)[0] >> 4) == 0xE; }

}  // namespace

std::uint32_t listen_address_from_text(const std::string& text) {
    std::uint32_t address = 0;
    if (!parse_dotted_ipv4(text, address)) {
        throw NotAnAddress("'" + text + "' is not an IPv4 address");
    }
    if (address == 0xFFFFFFFFu) {
        throw NotAnAddress("'" + text + "' is a broadcast address: nothing can connect to it");
    }
    if (is_multicast(address)) {
        throw NotAnAddress("'" + text + "' is a multicast address: nothing can connect to it");
    }
    return address;
}

std::string dotted_text(std::uint32_t address) {
    const std::array<unsigned char, 4> bytes = bytes_of(address);
    return std::to_string(bytes[0]) + '.' + std::to_string(bytes[1]) + '.' +
           std::to_string(bytes[2]) + '.' + std::to_string(bytes[3]);
}

}  // namespace filesend
