#include "net/ipv4_address.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "core/errors.h"
#include "net/listen_addresses.h"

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

// The reverse of network_order.
std::uint32_t host_order(std::uint32_t network) {
    std::array<unsigned char, 4> bytes{};
    std::memcpy(bytes.data(), &network, sizeof network);
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) |
           (std::uint32_t{bytes[2]} << 8) | std::uint32_t{bytes[3]};
}

std::uint32_t dotted(const char* text) {
    std::uint32_t address = 0;
    EXPECT_TRUE(parse_dotted_ipv4(text, address)) << text;
    return address;
}

InterfaceAddress interface(const char* address, const char* mask) {
    return {dotted(address), dotted(mask)};
}

// A machine on a /24 and a /16, with a point-to-point /31 and a /32.
const std::vector<InterfaceAddress> kInterfaces = {
    interface("127.0.0.1", "255.0.0.0"),         interface("192.0.2.10", "255.255.255.0"),
    interface("172.16.5.4", "255.255.0.0"),      interface("198.51.100.0", "255.255.255.254"),
    interface("203.0.113.7", "255.255.255.255"),
};

TEST(ListenAddressTest, TakesAddressesReceiversCanReachAndRefusesTheRest) {
    struct Case {
        std::string text;
        std::uint32_t address;  // host order; unused when refused
        std::string refusal;    // empty: taken
    };
    const Case cases[] = {
        {"0.0.0.0", 0, ""},
        {"127.0.0.1", 0x7F000001, ""},
        {"192.0.2.254", 0xC00002FE, ""},
        {"198.51.100.255", 0xC63364FF, ""},  // a broadcast of no subnet of this machine
        {"223.255.255.255", 0xDFFFFFFF, ""},
        {"localhost", 0, "'localhost' is not an IPv4 address"},
        {"1.2.3", 0, "'1.2.3' is not an IPv4 address"},
        {"::1", 0, "'::1' is not an IPv4 address"},
        {"255.255.255.255", 0,
         "'255.255.255.255' is a broadcast address: nothing can connect to it"},
        {"192.0.2.255", 0, "'192.0.2.255' is a broadcast address: nothing can connect to it"},
        {"127.255.255.255", 0,
         "'127.255.255.255' is a broadcast address: nothing can connect to it"},
        {"224.0.0.1", 0, "'224.0.0.1' is a multicast address: nothing can connect to it"},
        {"239.255.255.255", 0,
         "'239.255.255.255' is a multicast address: nothing can connect to it"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        try {
            const std::uint32_t address = listen_address_from_text(c.text, kInterfaces);
            EXPECT_EQ(c.refusal, "");
            EXPECT_EQ(address, network_order(c.address));
            EXPECT_EQ(dotted_text(address), c.text);
        } catch (const NotAnAddress& error) {
            EXPECT_EQ(error.what(), c.refusal);
        }
    }
}

TEST(ListenAddressTest, DirectedBroadcastIsEveryHostBitOfAnInterfacesSubnet) {
    struct Case {
        const char* address;
        bool broadcast;
    };
    const Case cases[] = {
        {"192.0.2.255", true},     // the /24's
        {"192.0.2.10", false},     // the interface itself
        {"192.0.2.0", false},      // the subnet's own address is no broadcast
        {"192.0.3.255", false},    // the next /24
        {"172.16.255.255", true},  // the /16's
        {"172.16.5.255", false},   // inside the /16, a host
        {"127.255.255.255", true}, {"127.0.255.255", false},
        {"198.51.100.1", false},  // a /31 has two hosts and no broadcast
        {"203.0.113.7", false},   // a /32 is the host alone
        {"10.255.255.255", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        EXPECT_EQ(is_directed_broadcast(dotted(c.address), kInterfaces), c.broadcast);
    }
}

TEST(ListenAddressTest, LoopbackBroadcastIsRefusedWhateverTheInterfacesSay) {
    // No interface list names 127.0.0.0/8 here, and the machine's own list
    // may not either: every machine has that net.
    EXPECT_TRUE(is_directed_broadcast(dotted("127.255.255.255"), {}));
    EXPECT_THROW(listen_address_from_text("127.255.255.255"), NotAnAddress);
}

TEST(ListenAddressTest, AnInterfacesOwnAddressIsNeverABroadcast) {
    // 10.0.0.255 is a host of the /16 even though it ends a /24 beside it.
    const std::vector<InterfaceAddress> overlapping = {interface("10.0.0.255", "255.255.0.0"),
                                                       interface("10.0.0.1", "255.255.255.0")};
    EXPECT_FALSE(is_directed_broadcast(dotted("10.0.0.255"), overlapping));
}

TEST(ListenAddressTest, TheMachinesInterfacesReadBackWithTheirMasks) {
    // Whatever the machine has, the loopback interface is there on both
    // platforms, and every mask is a run of leading ones.
    const std::vector<InterfaceAddress> interfaces = interface_addresses();
    bool loopback = false;
    for (const InterfaceAddress& entry : interfaces) {
        SCOPED_TRACE(dotted_text(entry.address) + "/" + dotted_text(entry.mask));
        const std::uint32_t host_bits = ~host_order(entry.mask);
        EXPECT_EQ(host_bits & (host_bits + 1), 0u);
        if (entry.address == dotted("127.0.0.1")) {
            loopback = true;
            EXPECT_EQ(entry.mask, dotted("255.0.0.0"));
        }
    }
    EXPECT_TRUE(loopback);
}

}  // namespace
}  // namespace filesend
