#pragma once
// What the status bar tells a user about where receivers should connect.

#include <QString>
#include <cstdint>
#include <string>
#include <vector>

namespace filesend {

struct WhereToConnect {
    QString address;        // "192.168.1.20:9925": the first address that is not loopback
    QString every_address;  // one "address:port" a line, for the tooltip
};

// addresses: where the service says receivers can connect, those a receiver
// elsewhere can reach first; 127.0.0.1 is shown only when there is no other.
WhereToConnect where_to_connect(const std::vector<std::string>& addresses, std::uint16_t port);

}  // namespace filesend
