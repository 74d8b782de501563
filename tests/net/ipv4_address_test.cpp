#include "net/ipv4_address.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>

#include "core/errors.h"

namespace filesend {
namespace {

// The address as it is held in memory: its bytes in network order.
std::uint32_t network_order(std::uint32_t host_order) {
    const std::array<unsigned char, 4> bytes = {
        static_cast<unsigned char>(host_order >> 24), static_cast<unsigned char>(host_order >> 16),
        static_cast<unsigned char>(host_order >> 8), static_cast<unsigned char>(host_order)};
    std::uint32_t address = 0;
    std::memcpy(&address, bytes.data(), sizeof address);
    return address;
}

TEST(ListenAddressTest, TakesAddressesReceiversCanReachAndRefusesTheRest) {
    struct Case {
        std::string text;
        std::uint32_t address;  // host order; unused when refused
        std::string refusal;    // empty: taken
    };
    const Case cases[] = {
        {"0.0.0.0", 0, ""},
        {"127.0.0.1", 0x7F000001, ""},
        {"192.0.2.255", 0xC00002FF, ""},  // a subnet's broadcast looks like any host
        {"223.255.255.255", 0xDFFFFFFF, ""},
        {"localhost", 0, "'localhost' is not an IPv4 address"},
        {"1.2.3", 0, "'1.2.3' is not an IPv4 address"},
        {"::1", 0, "'::1' is not an IPv4 address"},
        {"255.255.255.255", 0,
         "'255.255.255.255' is a broadcast address: nothing can connect to it"},
        {"224.0.0.1", 0, "'224.0.0.1' is a multicast address: nothing can connect to it"},
        {"239.255.255.255", 0,
         "'239.255.255.255' is a multicast address: nothing can connect to it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            const std::uint32_t address = listen_address_from_text(c.text);
            EXPECT_EQ(c.refusal, "");
            EXPECT_EQ(address, network_order(c.address));
            EXPECT_EQ(dotted_text(address), c.text);
        } catch (const NotAnAddress& error) {
            EXPECT_EQ(error.what(), c.refusal);
        }
    }
}

}  // namespace
}  // namespace filesend
