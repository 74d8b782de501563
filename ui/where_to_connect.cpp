/*
 * Builds the address text for the status bar and its tooltip from one list, to which loopback is
 * added if absent. The list is therefore never empty, and both texts name at least one address.
 */
#include "ui/where_to_connect.h"

#include <QStringList>
#include <algorithm>

namespace filesend {
namespace {

constexpr const char* kLoopback = "127.0.0.1";

QString with_port(const std::string& address, std::uint16_t port) {
    return QString::fromStdString(address) + QLatin1Char(':') + QString::number(port);
}

}  // namespace

WhereToConnect where_to_connect(const std::vector<std::string>& addresses, std::uint16_t port) {
    std::vector<std::string> listed = addresses;
    if (std::find(listed.begin(), listed.end(), kLoopback) == listed.end()) {
        listed.emplace_back(kLoopback);
    }
    const auto reachable = std::find_if(listed.begin(), listed.end(),
                                        [](const std::string& a) { return a != kLoopback; });
    WhereToConnect where;
    where.address = with_port(reachable != listed.end() ? *reachable : kLoopback, port);
    QStringList lines;
    for (const std::string& address : listed) lines << with_port(address, port);
    where.every_address = lines.join(QLatin1Char('\n'));
    return where;
}

}  // namespace filesend
