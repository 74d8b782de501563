/*
 * Lists the machine's IPv4 addresses from getifaddrs and reads dotted ones with inet_pton. Both
 * listings walk the same linked list, which its owner frees on return, so they copy out what they
 * keep. They differ in what they leave out: one keeps loopback and down interfaces for subnet
 * checks, the other drops them.
 */
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <algorithm>
#include <cstdint>
#include <memory>

#include "net/listen_addresses.h"

namespace filesend {
namespace {

struct IfAddrsFree {
    void operator()(ifaddrs* list) const { freeifaddrs(list); }
};

using InterfaceList = std::unique_ptr<ifaddrs, IfAddrsFree>;

// Null when the system cannot list them.
InterfaceList interface_list() {
    // Owned only after success: a failed getifaddrs leaves nothing to free.
    ifaddrs* raw = nullptr;
    if (getifaddrs(&raw) != 0) return nullptr;
    return InterfaceList(raw);
}

// An interface without an address has a null ifa_addr, and other families share the list, so this
// check must come before ipv4_of() casts.
bool is_ipv4(const sockaddr* address) {
    return address != nullptr && address->sa_family == AF_INET;
}

std::uint32_t ipv4_of(const sockaddr* address) {
    return reinterpret_cast<const sockaddr_in*>(address)->sin_addr.s_addr;
}

}  // namespace

std::vector<InterfaceAddress> interface_addresses() {
    std::vector<InterfaceAddress> addresses;
    const InterfaceList list = interface_list();
    for (const ifaddrs* entry = list.get(); entry != nullptr; entry = entry->ifa_next) {
        if (!is_ipv4(entry->ifa_addr) || !is_ipv4(entry->ifa_netmask)) continue;
        addresses.push_back({ipv4_of(entry->ifa_addr), ipv4_of(entry->ifa_netmask)});
    }
    return addresses;
}

std::vector<std::string> listen_addresses() {
    std::vector<std::string> addresses;
    const InterfaceList list = interface_list();
    for (const ifaddrs* entry = list.get(); entry != nullptr; entry = entry->ifa_next) {
        if (!is_ipv4(entry->ifa_addr)) continue;
        if ((entry->ifa_flags & IFF_UP) == 0 || (entry->ifa_flags & IFF_LOOPBACK) != 0) continue;
        const std::string text = dotted_text(ipv4_of(entry->ifa_addr));
        // One address can sit on two interfaces; the first one found sets its place in the order.
        if (std::find(addresses.begin(), addresses.end(), text) == addresses.end()) {
            addresses.push_back(text);
        }
    }
    if (addresses.empty()) addresses.emplace_back("127.0.0.1");
    return addresses;
}

bool parse_dotted_ipv4(const std::string& text, std::uint32_t& network_order) {
    in_addr parsed{};
    if (::inet_pton(AF_INET, text.c_str(), &parsed) != 1) return false;
    network_order = parsed.s_addr;
    return true;
}

}  // namespace filesend
