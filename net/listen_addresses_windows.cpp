/*
 * Lists the machine's IPv4 addresses from the adapter list of Windows and reads dotted ones with
 * inet_pton. adapters() fetches the whole list into one byte buffer, and both listings walk its
 * adapters and, within each, its unicast addresses. Every public function starts Winsock before
 * anything else.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include "net/listen_addresses.h"
// After the socket headers, which it needs.
#include <iphlpapi.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "socket/socket_error.h"

namespace filesend {
namespace {

// Only unicast addresses are read below, so the rest is not asked for.
constexpr ULONG kFlags = GAA_FLAG_SKIP_ANYCAST | GAA_FLAG_SKIP_MULTICAST | GAA_FLAG_SKIP_DNS_SERVER;

// The adapters' list; empty when the system cannot give it.
std::vector<unsigned char> adapters() {
    ULONG size = 16 * 1024;
    std::vector<unsigned char> list;
    // The list can grow between the calls: a few tries, each with the size
    // the last one asked for.
    for (int attempt = 0; attempt < 3; ++attempt) {
        list.resize(size);
        // size is read as the buffer's length and, on ERROR_BUFFER_OVERFLOW, overwritten with the
        // length needed, which the next round's resize uses.
        const ULONG result = GetAdaptersAddresses(
            AF_INET, kFlags, nullptr, reinterpret_cast<IP_ADAPTER_ADDRESSES*>(list.data()), &size);
        if (result == NO_ERROR) return list;
        // Another error would not be cured by a larger buffer; it ends as an empty list, just as
        // three overflows do.
        if (result != ERROR_BUFFER_OVERFLOW) break;
    }
    return {};
}

// The mask of a prefix length, in network byte order.
std::uint32_t mask_of(unsigned prefix_length) {
    if (prefix_length == 0) return 0;
    if (prefix_length >= 32) return 0xFFFFFFFFu;
    // For 24, 1 << 8 less 1 is 0xFF, and its complement 0xFFFFFF00 is then put in network order.
    // The cases above keep the shift between 1 and 31.
    return htonl(~((std::uint32_t{1} << (32 - prefix_length)) - 1));
}

}  // namespace

std::vector<InterfaceAddress> interface_addresses() {
    start_winsock();
    std::vector<InterfaceAddress> addresses;
    // The buffer must outlive the walk: the adapters, their addresses and the links between them
    // all point into it.
    std::vector<unsigned char> list = adapters();
    const auto* adapter =
        list.empty() ? nullptr : reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(list.data());
    for (; adapter != nullptr; adapter = adapter->Next) {
        for (const auto* unicast = adapter->FirstUnicastAddress; unicast != nullptr;
             unicast = unicast->Next) {
            const sockaddr* address = unicast->Address.lpSockaddr;
            if (address == nullptr || address->sa_family != AF_INET) continue;
            const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(address);
            // Windows gives a prefix length rather than a mask, so the mask is worked out here.
            addresses.push_back({ipv4->sin_addr.s_addr, mask_of(unicast->OnLinkPrefixLength)});
        }
    }
    return addresses;
}

std::vector<std::string> listen_addresses() {
    start_winsock();
    std::vector<std::string> addresses;
    std::vector<unsigned char> list = adapters();
    const auto* adapter =
        list.empty() ? nullptr : reinterpret_cast<const IP_ADAPTER_ADDRESSES*>(list.data());
    for (; adapter != nullptr; adapter = adapter->Next) {
        // Unlike interface_addresses(), this keeps only adapters that are up and not loopback, as
        // receivers elsewhere cannot reach the others.
        if (adapter->OperStatus != IfOperStatusUp) continue;
        if (adapter->IfType == IF_TYPE_SOFTWARE_LOOPBACK) continue;
        for (const auto* unicast = adapter->FirstUnicastAddress; unicast != nullptr;
             unicast = unicast->Next) {
            const sockaddr* address = unicast->Address.lpSockaddr;
            if (address == nullptr || address->sa_family != AF_INET) continue;
            const auto* ipv4 = reinterpret_cast<const sockaddr_in*>(address);
            char text[INET_ADDRSTRLEN];
            if (inet_ntop(AF_INET, &ipv4->sin_addr, text, sizeof text) == nullptr) continue;
            if (std::string_view(text) == "127.0.0.1") continue;
            if (std::find(addresses.begin(), addresses.end(), text) == addresses.end()) {
                addresses.emplace_back(text);
            }
        }
    }
    // Callers thus always get at least one address, even when the system gave no list.
    if (addresses.empty()) addresses.emplace_back("127.0.0.1");
    return addresses;
}

bool parse_dotted_ipv4(const std::string& text, std::uint32_t& network_order) {
    start_winsock();
    in_addr parsed{};
    if (::inet_pton(AF_INET, text.c_str(), &parsed) != 1) return false;
    network_order = parsed.s_addr;
    return true;
}

}  // namespace filesend
