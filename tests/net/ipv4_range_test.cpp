#include "net/ipv4_range.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/errors.h"
#include "net/listen_addresses.h"

namespace filesend {
namespace {

// A text that does not parse is recorded by EXPECT_TRUE, which does not stop the test: the caller
// goes on with whatever address holds, 0 unless the parser wrote to it.
std::uint32_t dotted(const char* text) {
    std::uint32_t address = 0;
    EXPECT_TRUE(parse_dotted_ipv4(text, address)) << text;
    return address;
}

TEST(Ipv4Range, ContainsExactlyTheAddressesUnderItsMask) {
    struct Case {
        const char* text;
        // What text() must give back: a bare address gains /32, while a text that already has a
        // mask comes back unchanged.
        const char* shown;
        std::vector<const char*> inside;
        std::vector<const char*> outside;
    };
    const std::vector<Case> cases = {
        {"127.0.0.2", "127.0.0.2/32", {"127.0.0.2"}, {"127.0.0.1", "127.0.0.3", "128.0.0.2"}},
        {"127.0.0.2/32", "127.0.0.2/32", {"127.0.0.2"}, {"127.0.0.1"}},
        {"192.168.1.0/24",
         "192.168.1.0/24",
         {"192.168.1.0", "192.168.1.1", "192.168.1.255"},
         {"192.168.0.255", "192.168.2.0", "10.168.1.1"}},
        {"10.0.0.0/8", "10.0.0.0/8", {"10.0.0.1", "10.255.255.255"}, {"11.0.0.0", "9.255.255.255"}},
        {"172.16.0.0/12", "172.16.0.0/12", {"172.16.0.1", "172.31.255.254"}, {"172.32.0.0"}},
        {"10.1.2.128/25", "10.1.2.128/25", {"10.1.2.128", "10.1.2.255"}, {"10.1.2.127"}},
        {"10.1.2.4/31", "10.1.2.4/31", {"10.1.2.4", "10.1.2.5"}, {"10.1.2.6", "10.1.2.3"}},
        {"128.0.0.0/1", "128.0.0.0/1", {"128.0.0.0", "255.255.255.255"}, {"127.255.255.255"}},
        {"0.0.0.0/0", "0.0.0.0/0", {"0.0.0.0", "127.0.0.1", "255.255.255.255"}, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const Ipv4Range range = Ipv4Range::from_text(c.text);
        EXPECT_EQ(range.text(), c.shown);
        for (const char* address : c.inside)
            EXPECT_TRUE(range.contains(dotted(address))) << address;
        for (const char* address : c.outside) {
            EXPECT_FALSE(range.contains(dotted(address))) << address;
        }
    }
}

TEST(Ipv4Range, RefusesTextThatIsNoAddressOrMaskWithItsReason) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"", "'' is not an IPv4 address"},
        {"localhost", "'localhost' is not an IPv4 address"},
        {"127.0.0", "'127.0.0' is not an IPv4 address"},
        {"256.0.0.1/32", "'256.0.0.1/32' is not an IPv4 address"},
        {"/8", "'/8' is not an IPv4 address"},
        {"::1/128", "'::1/128' is not an IPv4 address"},
        {"10.0.0.0/", "'10.0.0.0/' has no mask of 0 to 32 bits after its '/'"},
        {"10.0.0.0/33", "'10.0.0.0/33' has no mask of 0 to 32 bits after its '/'"},
        {"10.0.0.0/100", "'10.0.0.0/100' has no mask of 0 to 32 bits after its '/'"},
        {"10.0.0.0/-1", "'10.0.0.0/-1' has no mask of 0 to 32 bits after its '/'"},
        {"10.0.0.0/+8", "'10.0.0.0/+8' has no mask of 0 to 32 bits after its '/'"},
        {"10.0.0.0/08", "'10.0.0.0/08' has no mask of 0 to 32 bits after its '/'"},
        {"10.0.0.0/ 8", "'10.0.0.0/ 8' has no mask of 0 to 32 bits after its '/'"},
        {"10.0.0.0/8 ", "'10.0.0.0/8 ' has no mask of 0 to 32 bits after its '/'"},
        {"10.0.0.0/8/8", "'10.0.0.0/8/8' has no mask of 0 to 32 bits after its '/'"},
        {"10.0.0.0/255.0.0.0", "'10.0.0.0/255.0.0.0' has no mask of 0 to 32 bits after its '/'"},
        {"10.1.2.3/8", "'10.1.2.3/8' has address bits past its mask: the range is 10.0.0.0/8"},
        {"192.168.1.10/24",
         "'192.168.1.10/24' has address bits past its mask: the range is 192.168.1.0/24"},
        {"1.0.0.0/0", "'1.0.0.0/0' has address bits past its mask: the range is 0.0.0.0/0"},
    };
    for (const auto& [text, message] : cases) {
        SCOPED_TRACE(text);
        try {
            Ipv4Range::from_text(text);
            // Reached only when from_text did not throw; the failure is recorded and the loop goes
            // on to the remaining rows.
            ADD_FAILURE() << "taken";
        } catch (const NotAnAddress& error) {
            EXPECT_EQ(std::string(error.what()), message);
        }
    }
}

TEST(Ipv4Range, AnEmptyListAllowsEveryoneAndAnyRangeOfAListLetsIn) {
    EXPECT_TRUE(allows({}, dotted("203.0.113.9")));
    const AllowList list = {Ipv4Range::from_text("127.0.0.2"), Ipv4Range::from_text("10.0.0.0/8")};
    EXPECT_TRUE(allows(list, dotted("127.0.0.2")));
    EXPECT_TRUE(allows(list, dotted("10.9.8.7")));
    EXPECT_FALSE(allows(list, dotted("127.0.0.1")));
    EXPECT_FALSE(allows(list, dotted("203.0.113.9")));
}

}  // namespace
}  // namespace filesend
