/*
 * Builds the address the window shows and the list for its tooltip from the service's addresses
 * and port. The loopback address is added when missing, so neither text is ever empty.
 */
#include "controller/where_to_connect.h"

#include <algorithm>

namespace filesend {
namespace {

constexpr const char* kLoopback = "127.0.0.1";

std::string with_port(const std::string& address, std::uint16_t port) {
    return address + ':' + std::to_string(port);
}

}  // namespace

WhereToConnect where_to_connect(const std::vector<std::string>& addresses, std::uint16_t port) {
    std::vector<std::string> listed = addresses;
    if (std::find(listed.begin(), listed.end(), kLoopback) == listed.end()) {
        listed.emplace_back(kLoopback);
    }
    // The first address other than loopback wins, so the caller's order decides. The tooltip still
    // lists loopback, even when another address is shown.
    const auto reachable = std::find_if(listed.begin(), listed.end(),
                                        [](const std::string& a) { return a != kLoopback; });
    WhereToConnect where;
    where.address = with_port(reachable != listed.end() ? *reachable : kLoopback, port);
    for (const std::string& address : listed) {
        if (!where.every_address.empty()) where.every_address += '\n';
        where.every_address += with_port(address, port);
    }
    return where;
}

}  // namespace filesend
