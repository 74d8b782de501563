/*
 * Connects, sends and receives through Winsock and turns its error codes into FetchError and its
 * kinds. The constructor starts Winsock, resolves the host to IPv4 addresses and tries them in
 * turn on a non-blocking socket watched with select. The first that connects is made blocking
 * again and moves into handle_, on which the other methods work. Errors are read with
 * WSAGetLastError right after the call that failed, before another call can replace them.
 */
#include <winsock2.h>
#include <ws2tcpip.h>

#include "client/client_socket.h"
// After the socket headers, which must come before windows.h.
#include <windows.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <memory>
#include <utility>

#include "base/system_error_text.h"
#include "base/wide_text.h"
#include "base/winsock_start.h"
#include "client/fetch_error.h"

namespace filesend {
namespace {

SOCKET raw(std::intptr_t handle) { return static_cast<SOCKET>(handle); }

// Winsock refuses its other calls until it is started, so the constructor runs this before
// resolving the host. A failure here is a plain FetchError, not a FetchConnectFailed.
void start_winsock() {
    if (const int error = start_winsock_once(); error != 0) {
        throw FetchError("Cannot start Windows Sockets: " + system_error_text(error));
    }
}

struct AddrInfoFree {
    void operator()(ADDRINFOW* list) const { FreeAddrInfoW(list); }
};
using AddrInfoList = std::unique_ptr<ADDRINFOW, AddrInfoFree>;

// The host is taken as UTF-8 and passed on as wide text. GetAddrInfoW returns Winsock error codes,
// so system_error_text can word them.
AddrInfoList resolve_ipv4(const std::string& host, std::uint16_t port) {
    ADDRINFOW hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    ADDRINFOW* list = nullptr;
    const int rc = GetAddrInfoW(wide_from_utf8(host).c_str(),
                                wide_from_utf8(std::to_string(port)).c_str(), &hints, &list);
    if (rc != 0) {
        throw FetchConnectFailed("Cannot resolve " + host + ": " + system_error_text(rc),
                                 FetchConnectFailed::Reason::unreachable);
    }
    return AddrInfoList(list);
}

void set_blocking(SOCKET socket, bool blocking) {
    // FIONBIO takes 1 for non-blocking, the reverse of the parameter.
    u_long non_blocking = blocking ? 0 : 1;
    ::ioctlsocket(socket, FIONBIO, &non_blocking);
}

// What connect_within returns when `stopped` gave the connect up.
constexpr int kConnectGivenUp = -1;

// Connects without blocking and waits for the outcome at most `timeout`
// (0: without a limit of its own), in slices of kConnectStopCheck while
// `stopped` can give it up. Returns 0, the Winsock error of the failure, or
// kConnectGivenUp. select, not WSAPoll: older Windows' WSAPoll never reports a
// refused connect.
int connect_within(SOCKET socket, const ADDRINFOW& address, std::chrono::milliseconds timeout,
                   const ConnectStopped& stopped) {
    set_blocking(socket, false);
    if (::connect(socket, address.ai_addr, static_cast<int>(address.ai_addrlen)) == 0) return 0;
    const int started = WSAGetLastError();
    if (started != WSAEWOULDBLOCK) return started;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + timeout;
    for (;;) {
        if (stopped && stopped()) return kConnectGivenUp;
        std::chrono::milliseconds wait{-1};
        if (timeout.count() > 0) {
            // Rounding up keeps a remainder such as 0.3 ms from counting as 0 and ending the wait
            // before the deadline.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) return WSAETIMEDOUT;
            wait = left;
        }
        // With a stop callback the wait is at most one slice, however long the timeout. With
        // neither callback nor timeout it stays -1, and select below gets a null limit, which
        // waits until the connect ends.
        if (stopped && (wait.count() < 0 || wait > kConnectStopCheck)) wait = kConnectStopCheck;
        // Built anew on each pass, because select overwrites the sets with the sockets that are
        // ready.
        fd_set writable;
        fd_set failed;
        FD_ZERO(&writable);
        FD_ZERO(&failed);
        FD_SET(socket, &writable);
        // Winsock reports a failed connect in the exception set and a successful one in the write
        // set; watching the write set alone would miss a refusal.
        FD_SET(socket, &failed);
        timeval limit{};
        limit.tv_sec = static_cast<long>(wait.count() / 1000);
        limit.tv_usec = static_cast<long>((wait.count() % 1000) * 1000);
        const int ready =
            ::select(0, nullptr, &writable, &failed, wait.count() >= 0 ? &limit : nullptr);
        if (ready == SOCKET_ERROR) return WSAGetLastError();
        if (ready > 0) break;
    }
    // Either set ends the wait, so the outcome itself is read here: 0 when connected, else the
    // Winsock error.
    int error = 0;
    int length = sizeof error;
    if (::getsockopt(socket, SOL_SOCKET, SO_ERROR, reinterpret_cast<char*>(&error), &length) != 0) {
        return WSAGetLastError();
    }
    return error;
}

FetchConnectFailed::Reason connect_failure_reason(int error) {
    switch (error) {
        case WSAECONNREFUSED:
            return FetchConnectFailed::Reason::refused;
        case WSAETIMEDOUT:
            return FetchConnectFailed::Reason::timed_out;
        case WSAENETUNREACH:
        case WSAEHOSTUNREACH:
            return FetchConnectFailed::Reason::unreachable;
        default:
            return FetchConnectFailed::Reason::other;
    }
}

// One call's share of a span: Winsock counts in int.
int call_size(std::size_t size) { return static_cast<int>(std::min<std::size_t>(size, INT_MAX)); }

}  // namespace

ClientSocket::ClientSocket(const std::string& host, std::uint16_t port,
                           std::chrono::milliseconds connect_timeout,
                           const ConnectStopped& stopped) {
    start_winsock();
    const AddrInfoList addresses = resolve_ipv4(host, port);
    int last_error = 0;
    // Each address gets the full connect_timeout, so the whole constructor can take that long
    // times the number of addresses.
    for (const ADDRINFOW* a = addresses.get(); a != nullptr; a = a->ai_next) {
        // Overlapped, as socket() makes them, so that an interrupt can cancel
        // a blocked receive; not inherited by child processes.
        UniqueHandle<ClientSocketTraits> owned(static_cast<std::intptr_t>(
            ::WSASocketW(a->ai_family, a->ai_socktype, a->ai_protocol, nullptr, 0,
                         WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT)));
        if (!owned.valid()) {
            last_error = WSAGetLastError();
            continue;
        }
        // Borrowed from `owned`, which closes the socket when the attempt fails or is stopped.
        const SOCKET socket = raw(owned.get());
        last_error = connect_within(socket, *a, connect_timeout, stopped);
        if (last_error == kConnectGivenUp) {
            throw FetchConnectFailed(
                "Connecting to " + host + " port " + std::to_string(port) + " was stopped",
                FetchConnectFailed::Reason::other);
        }
        if (last_error != 0) continue;
        // Blocking from here on: receives and sends wait (within their timeout).
        set_blocking(socket, true);
        const int on = 1;
        ::setsockopt(socket, IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on),
                     sizeof on);
        // Ownership moves once the socket is connected and blocking, so handle_ never holds a
        // half-made connection.
        handle_ = std::move(owned);
        return;
    }
    // Tells of the last address tried. A WSAETIMEDOUT without a connect_timeout came from the
    // system's own limit and keeps the system's text.
    const std::string reason =
        last_error == WSAETIMEDOUT && connect_timeout.count() > 0
            ? "no answer within " + std::to_string(connect_timeout.count()) + " ms"
            : system_error_text(last_error);
    throw FetchConnectFailed(
        "Cannot connect to " + host + " port " + std::to_string(port) + ": " + reason,
        connect_failure_reason(last_error));
}

void ClientSocket::send_all(std::string_view bytes) {
    // One send may take just part of the bytes, and call_size caps what is offered: of 3000000000
    // bytes the first call offers 2147483647, and the loop goes on behind what was taken.
    while (!bytes.empty()) {
        const int sent = ::send(raw(handle_.get()), bytes.data(), call_size(bytes.size()), 0);
        if (sent == SOCKET_ERROR) {
            throw FetchError(std::string("Sending to the server failed: ") +
                             system_error_text(WSAGetLastError()));
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
}

std::size_t ClientSocket::receive(std::span<char> into) {
    // A span longer than INT_MAX is filled in part at most. A result of 0 is the end of the
    // server's stream and is returned, not thrown.
    const int got = ::recv(raw(handle_.get()), into.data(), call_size(into.size()), 0);
    if (got >= 0) return static_cast<std::size_t>(got);
    const int error = WSAGetLastError();
    if (error == WSAETIMEDOUT) {
        throw FetchTimeout("No data from the server for " +
                           std::to_string(receive_timeout_.count()) + " ms");
    }
    throw FetchError(std::string("Receiving from the server failed: ") + system_error_text(error));
}

void ClientSocket::set_receive_timeout(std::chrono::milliseconds timeout) {
    // Windows takes this option as a DWORD of milliseconds, not as a timeval; 0 waits without
    // limit.
    const DWORD milliseconds = static_cast<DWORD>(timeout.count());
    if (::setsockopt(raw(handle_.get()), SOL_SOCKET, SO_RCVTIMEO,
                     reinterpret_cast<const char*>(&milliseconds), sizeof milliseconds) != 0) {
        throw FetchError(std::string("Cannot set the receive timeout: ") +
                         system_error_text(WSAGetLastError()));
    }
    receive_timeout_ = timeout;
}

void ClientSocketTraits::close(std::intptr_t handle) noexcept { ::closesocket(raw(handle)); }

}  // namespace filesend
