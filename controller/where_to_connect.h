#pragma once
// What the window tells a user about where receivers should connect.

#include <cstdint>
#include <string>
#include <vector>

namespace filesend {

struct WhereToConnect {
    std::string address;        // "192.168.1.20:9925"; empty while nothing listens
    std::string every_address;  // one "address:port" a line, for the tooltip

    bool operator==(const WhereToConnect&) const = default;
};

// addresses: where the service says receivers can connect, those a receiver
// elsewhere can reach first; 127.0.0.1 is shown only when there is no other.
WhereToConnect where_to_connect(const std::vector<std::string>& addresses, std::uint16_t port);

}  // namespace filesend
