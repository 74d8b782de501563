#include <winsock2.h>
#include <ws2tcpip.h>
// After <winsock2.h>, which it needs.
#include <iphlpapi.h>

#include <vector>

#include "tests/support/connect_table.h"

namespace filesend::test_support {

bool connect_waiting_for(std::uint16_t port) {
    ULONG size = 0;
    std::vector<char> buffer;
    DWORD result = ERROR_INSUFFICIENT_BUFFER;
    // A connection that appears between the two calls asks for a larger
    // buffer once more.
    for (int attempt = 0; attempt < 4 && result == ERROR_INSUFFICIENT_BUFFER; ++attempt) {
        buffer.resize(size);
        result = GetExtendedTcpTable(buffer.empty() ? nullptr : buffer.data(), &size, FALSE,
                                     AF_INET, TCP_TABLE_BASIC_ALL, 0);
    }
    if (result != NO_ERROR) return false;
    const auto* table = reinterpret_cast<const MIB_TCPTABLE*>(buffer.data());
    for (DWORD i = 0; i < table->dwNumEntries; ++i) {
        const MIB_TCPROW& row = table->table[i];
        if (row.dwState == MIB_TCP_STATE_SYN_SENT && row.dwRemoteAddr == htonl(INADDR_LOOPBACK) &&
            ntohs(static_cast<u_short>(row.dwRemotePort)) == port) {
            return true;
        }
    }
    return false;
}

}  // namespace filesend::test_support
