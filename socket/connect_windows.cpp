/*
 * Carries out a TCP connect over IPv4 on Windows in steps, so that no thread is stuck inside
 * connect itself. A host name is resolved to a list of addresses; start_connect then begins an
 * attempt on one of them, wait_connect waits while it is under way, and finish_connect tells how
 * it ended. The socket carries the state between these steps: it is non-blocking from
 * start_connect until finish_connect finds success. Resolving throws ConnectFailed, while the
 * later steps return 0, a Winsock error number, or the markers kConnectUnderWay and kWaitRanOut.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include "socket/connect_steps.h"
// After the socket headers, which must come before windows.h.
#include <windows.h>

#include <memory>

#include "base/system_error_text.h"
#include "base/wide_text.h"
#include "base/winsock_start.h"

namespace filesend {
namespace {

struct AddrInfoFree {
    void operator()(ADDRINFOW* list) const { FreeAddrInfoW(list); }
};

SOCKET raw(const Socket& socket) { return static_cast<SOCKET>(socket.native_handle()); }

void set_blocking(SOCKET socket, bool blocking) {
    u_long non_blocking = blocking ? 0 : 1;
    ::ioctlsocket(socket, FIONBIO, &non_blocking);
}

}  // namespace

std::vector<std::uint32_t> resolve_ipv4(const std::string& host, std::uint16_t port) {
    if (const int error = start_winsock_once(); error != 0) {
        throw ConnectFailed("Cannot start Windows Sockets: " + system_error_text(error),
                            ConnectFailed::Reason::other);
    }
    // Asking for AF_INET alone is what allows the loop below to read each ai_addr as a
    // sockaddr_in.
    ADDRINFOW hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    ADDRINFOW* list = nullptr;
    const int rc = GetAddrInfoW(wide_from_utf8(host).c_str(),
                                wide_from_utf8(std::to_string(port)).c_str(), &hints, &list);
    if (rc != 0) {
        throw ConnectFailed("Cannot resolve " + host + ": " + system_error_text(rc),
                            ConnectFailed::Reason::unreachable);
    }
    // Owns the list from here, so it is freed even when push_back throws.
    const std::unique_ptr<ADDRINFOW, AddrInfoFree> owned(list);
    std::vector<std::uint32_t> addresses;
    for (const ADDRINFOW* a = list; a != nullptr; a = a->ai_next) {
        addresses.push_back(reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr);
    }
    return addresses;
}

// Even when this returns 0 the socket is still non-blocking; finish_connect is what turns it back.
int start_connect(const Socket& socket, std::uint32_t address, std::uint16_t port) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = address;
    set_blocking(raw(socket), false);
    if (::connect(raw(socket), reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) return 0;
    const int error = WSAGetLastError();
    return error == WSAEWOULDBLOCK ? kConnectUnderWay : error;
}

// select, not WSAPoll: older Windows' WSAPoll never reports a refused
// connect. A failed connect shows in the exception set.
int wait_connect(const Socket& socket, std::chrono::milliseconds wait) {
    fd_set writable;
    fd_set failed;
    FD_ZERO(&writable);
    FD_ZERO(&failed);
    FD_SET(raw(socket), &writable);
    FD_SET(raw(socket), &failed);
    // A wait of 2500 ms becomes 2 s and 500000 us; a negative wait passes no limit, and select
    // then waits until the attempt settles.
    timeval limit{};
    limit.tv_sec = static_cast<long>(wait.count() / 1000);
    limit.tv_usec = static_cast<long>((wait.count() % 1000) * 1000);
    const int ready =
        ::select(0, nullptr, &writable, &failed, wait.count() >= 0 ? &limit : nullptr);
    if (ready == SOCKET_ERROR) return WSAGetLastError();
    // A socket in either set counts as ready, so 0 means settled, not connected.
    return ready > 0 ? 0 : kWaitRanOut;
}

// SO_ERROR holds the outcome of the attempt; after a failure the socket stays non-blocking.
int finish_connect(const Socket& socket) {
    int error = 0;
    int length = sizeof error;
    if (::getsockopt(raw(socket), SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) !=
        0) {
        return WSAGetLastError();
    }
    // Blocking from here on: receives and sends wait (within their timeout).
    if (error == 0) set_blocking(raw(socket), true);
    return error;
}

const ConnectErrorNumbers kConnectErrorNumbers = {
    .refused = WSAECONNREFUSED,
    .timed_out = WSAETIMEDOUT,
    .network_unreachable = WSAENETUNREACH,
    .host_unreachable = WSAEHOSTUNREACH,
};

}  // namespace filesend
