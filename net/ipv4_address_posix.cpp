/*
 * Reads a dotted IPv4 text with inet_pton, whose result is already in network byte order.
 */
#include <arpa/inet.h>
#include <netinet/in.h>

#include "net/ipv4_address_platform.h"

namespace filesend {

bool parse_dotted_ipv4(const std::string& text, std::uint32_t& network_order) {
    in_addr parsed{};
    if (::inet_pton(AF_INET, text.c_str(), &parsed) != 1) return false;
    network_order = parsed.s_addr;
    return true;
}

}  // namespace filesend
