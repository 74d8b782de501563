#include <arpa/inet.h>
#include <netinet/in.h>

#include "core/errors.h"
#include "net/ipv4_address.h"

namespace filesend {

std::uint32_t listen_address_from_text(const std::string& text) {
    in_addr parsed{};
    if (::inet_pton(AF_INET, text.c_str(), &parsed) != 1) {
        throw NotAnAddress("'" + text + "' is not an IPv4 address");
    }
    const std::uint32_t host_order = ntohl(parsed.s_addr);
    if (host_order == INADDR_BROADCAST) {
        throw NotAnAddress("'" + text + "' is a broadcast address: nothing can connect to it");
    }
    if (IN_MULTICAST(host_order)) {
        throw NotAnAddress("'" + text + "' is a multicast address: nothing can connect to it");
    }
    return parsed.s_addr;
}

std::string dotted_text(std::uint32_t address) {
    in_addr raw{};
    raw.s_addr = address;
    char text[INET_ADDRSTRLEN] = "";
    ::inet_ntop(AF_INET, &raw, text, sizeof text);
    return text;
}

}  // namespace filesend
