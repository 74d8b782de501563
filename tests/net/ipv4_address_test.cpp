#include "net/ipv4_address.h"

#include <gtest/gtest.h>
#include <netinet/in.h>

#include <string>

#include "core/errors.h"

namespace filesend {
namespace {

TEST(ListenAddressTest, TakesAddressesReceiversCanReachAndRefusesTheRest) {
    struct Case {
        std::string text;
        std::uint32_t address;  // host order; unused when refused
        std::string refusal;    // empty: taken
    };
    const Case cases[] = {
        {"0.0.0.0", INADDR_ANY, ""},
        {"127.0.0.1", INADDR_LOOPBACK, ""},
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
            EXPECT_EQ(address, htonl(c.address));
            EXPECT_EQ(dotted_text(address), c.text);
        } catch (const NotAnAddress& error) {
            EXPECT_EQ(error.what(), c.refusal);
        }
    }
}

}  // namespace
}  // namespace filesend
