/*
 * Reads a dotted IPv4 text with inet_pton, which on Windows fails until Winsock has been started,
 * hence the call first.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include "net/ipv4_address_platform.h"
#include "net/socket_error.h"

namespace filesend {

bool parse_dotted_ipv4(const std::string& text, std::uint32_t& network_order) {
    start_winsock();
    in_addr parsed{};
    if (::inet_pton(AF_INET, text.c_str(), &parsed) != 1) return false;
    network_order = parsed.s_addr;
    return true;
}

}  // namespace filesend
