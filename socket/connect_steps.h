#pragma once
// The steps of a connect that each platform takes its own way, made by the
// platform's socket file (socket_posix.cpp, socket_windows.cpp); connect.cpp
// tries the addresses with them, keeps the time and words the failure.
// Error numbers are the platform's (errno, or the Winsock code).

#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

#include "socket/connect.h"
#include "socket/socket.h"

namespace filesend {

// The host's IPv4 addresses, in network byte order. Throws ConnectFailed
// (unreachable) when the name does not resolve, with the resolver's text.
std::vector<std::uint32_t> resolve_ipv4(const std::string& host, std::uint16_t port);

// What resolve_ipv4 throws when the name does not resolve.
[[noreturn]] void fail_to_resolve(const std::string& host, const std::string& resolver_text);

// The addresses of a resolver's list of IPv4 entries (addrinfo, or ADDRINFOW
// on Windows; SocketAddressIn: the platform's sockaddr_in), in order.
template <typename SocketAddressIn, typename AddressInfo>
std::vector<std::uint32_t> ipv4_addresses(const AddressInfo* list) {
    std::vector<std::uint32_t> addresses;
    for (const AddressInfo* entry = list; entry != nullptr; entry = entry->ai_next) {
        addresses.push_back(
            reinterpret_cast<const SocketAddressIn*>(entry->ai_addr)->sin_addr.s_addr);
    }
    return addresses;
}

// What start_connect returns while the connect goes on, and what
// wait_connect returns when its time ran out.
inline constexpr int kConnectUnderWay = -2;
inline constexpr int kWaitRanOut = -3;

// Turns the socket non-blocking and starts connecting it: 0 when connected
// at once, kConnectUnderWay, or the error number.
int start_connect(const Socket& socket, std::uint32_t address, std::uint16_t port);
// Waits at most `wait` (negative: without limit) for a connect under way to
// have an outcome: 0 once it has, kWaitRanOut, or the error number.
int wait_connect(const Socket& socket, std::chrono::milliseconds wait);
// The connect's outcome: 0, and the socket blocking again, or the error
// number it failed with.
int finish_connect(const Socket& socket);
// The error numbers that tell why a connect failed.
struct ConnectErrorNumbers {
    int refused;
    int timed_out;  // also what a connect that outlived its timeout fails with
    int network_unreachable;
    int host_unreachable;
};
extern const ConnectErrorNumbers kConnectErrorNumbers;

}  // namespace filesend
