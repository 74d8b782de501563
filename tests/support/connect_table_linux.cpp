#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/connect_table.h"

namespace filesend::test_support {
namespace {

// The state column of /proc/net/tcp for a connect waiting for its answer.
constexpr const char* kSynSent = "02";

// "0100007F:1F90": 127.0.0.1 and the port in hex, as the table writes them.
std::string loopback_entry(std::uint16_t port) {
    std::ostringstream entry;
    entry << "0100007F:" << std::uppercase << std::hex;
    entry.width(4);
    entry.fill('0');
    entry << port;
    return entry.str();
}

}  // namespace

bool connect_waiting_for(std::uint16_t port) {
    std::ifstream table("/proc/net/tcp");
    const std::string remote = loopback_entry(port);
    std::string line;
    std::getline(table, line);  // the column names
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, peer, state;
        fields >> slot >> local >> peer >> state;
        if (peer == remote && state == kSynSent) return true;
    }
    return false;
}

}  // namespace filesend::test_support
