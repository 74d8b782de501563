#include <winsock2.h>
#include <ws2tcpip.h>

#include "socket/socket.h"
// After the socket headers, which must come before windows.h.
#include <windows.h>

#include <algorithm>
#include <climits>
#include <memory>
#include <string>
#include <utility>

#include "base/system_error_text.h"
#include "base/wide_text.h"
#include "socket/connect_steps.h"
#include "socket/ipv4_text.h"
#include "socket/socket_error.h"
#include "socket/winsock_start.h"

namespace filesend {
namespace {

SOCKET raw(NativeSocket handle) { return static_cast<SOCKET>(handle); }

void check(int result) {
    if (result == SOCKET_ERROR) throw socket_error(WSAGetLastError());
}

NativeSocket checked(SOCKET socket) {
    if (socket == INVALID_SOCKET) throw socket_error(WSAGetLastError());
    return static_cast<NativeSocket>(socket);
}

void set_int_option(NativeSocket handle, int level, int name, int value) {
    check(::setsockopt(raw(handle), level, name, reinterpret_cast<const char*>(&value),
                       sizeof value));
}

sockaddr_in ipv4_endpoint(std::uint32_t address, std::uint16_t port) {
    sockaddr_in endpoint{};
    endpoint.sin_family = AF_INET;
    endpoint.sin_port = htons(port);
    endpoint.sin_addr.s_addr = address;
    return endpoint;
}

void set_blocking(SOCKET socket, bool blocking) {
    u_long non_blocking = blocking ? 0 : 1;
    ::ioctlsocket(socket, FIONBIO, &non_blocking);
}

struct AddrInfoFree {
    void operator()(ADDRINFOW* list) const { FreeAddrInfoW(list); }
};

sockaddr_in bound_to(NativeSocket handle) {
    sockaddr_in address{};
    int length = sizeof address;
    check(::getsockname(raw(handle), reinterpret_cast<sockaddr*>(&address), &length));
    return address;
}

// One call's share of a span: Winsock counts in int.
int call_size(std::size_t size) { return static_cast<int>(std::min<std::size_t>(size, INT_MAX)); }

// What a receive fails with once shutdown_both() has woken it: the stream
// shut down, the blocked call cancelled (Windows says interrupted, Wine an
// aborted operation), or a receive not yet reached that finds the socket
// non-blocking. POSIX returns the end of the stream there, and so does this.
bool ended_by_wake(int code) {
    return code == WSAESHUTDOWN || code == WSAEINTR || code == ERROR_OPERATION_ABORTED ||
           code == WSAEWOULDBLOCK;
}

}  // namespace

Socket Socket::open_tcp_ipv4() {
    start_winsock();
    // Overlapped, as socket() makes them, so that a blocked call can be
    // cancelled; not inherited by child processes.
    return Socket(checked(::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0,
                                       WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT)));
}

// Nothing to set: Windows already lets a restart bind its port while
// connections of the last run linger, and SO_REUSEADDR there would let this
// socket bind a port that another socket listens on.
void Socket::set_reuse_address() {}

void Socket::set_no_delay() const { set_int_option(native_handle(), IPPROTO_TCP, TCP_NODELAY, 1); }

void Socket::bind(std::uint32_t ipv4_address, std::uint16_t port) {
    const sockaddr_in address = ipv4_endpoint(ipv4_address, port);
    check(
        ::bind(raw(native_handle()), reinterpret_cast<const sockaddr*>(&address), sizeof address));
}

void Socket::listen(int backlog) { check(::listen(raw(native_handle()), backlog)); }

int Socket::longest_listen_queue() { return SOMAXCONN; }

std::uint32_t Socket::local_address() const { return bound_to(native_handle()).sin_addr.s_addr; }

std::uint16_t Socket::local_port() const { return ntohs(bound_to(native_handle()).sin_port); }

void Socket::set_receive_timeout(std::chrono::milliseconds timeout) const {
    const auto milliseconds = static_cast<DWORD>(timeout.count());
    check(::setsockopt(raw(native_handle()), SOL_SOCKET, SO_RCVTIMEO,
                       reinterpret_cast<const char*>(&milliseconds), sizeof milliseconds));
}

bool Socket::wait_readable(int timeout_ms) const {
    WSAPOLLFD entry{raw(native_handle()), POLLRDNORM, 0};
    const int ready = ::WSAPoll(&entry, 1, timeout_ms);
    if (ready == SOCKET_ERROR) throw socket_error(WSAGetLastError());
    return ready > 0;
}

Socket Socket::accept(std::string* peer_address, std::uint32_t* peer_ipv4) const {
    sockaddr_in peer{};
    int length = sizeof peer;
    Socket accepted(
        checked(::accept(raw(native_handle()), reinterpret_cast<sockaddr*>(&peer), &length)));
    ::SetHandleInformation(reinterpret_cast<HANDLE>(raw(accepted.native_handle())),
                           HANDLE_FLAG_INHERIT, 0);
    if (peer_address != nullptr) {
        *peer_address = endpoint_text(peer.sin_addr.s_addr, ntohs(peer.sin_port));
    }
    if (peer_ipv4 != nullptr) *peer_ipv4 = peer.sin_addr.s_addr;
    return accepted;
}

std::size_t Socket::receive(std::span<char> buffer) const {
    const int got = ::recv(raw(native_handle()), buffer.data(), call_size(buffer.size()), 0);
    if (got != SOCKET_ERROR) return static_cast<std::size_t>(got);
    const int code = WSAGetLastError();
    if (ended_by_wake(code)) return 0;
    throw socket_error(code);
}

// Windows has no way to hold a tail back for the next write: more_follows
// changes nothing here.
void Socket::send_all(std::span<const char> bytes, bool /*more_follows*/, std::size_t& sent) const {
    sent = 0;
    while (sent < bytes.size()) {
        const std::span<const char> rest = bytes.subspan(sent);
        const int went = ::send(raw(native_handle()), rest.data(), call_size(rest.size()), 0);
        if (went == SOCKET_ERROR) throw socket_error(WSAGetLastError());
        sent += static_cast<std::size_t>(went);
    }
}

void Socket::push_pending() const {}

// shutdown alone wakes no blocked call (and on a listening socket it fails),
// and a closesocket from this thread would free the handle under its owner.
// So: the stream is shut down, which fails every later receive or send of a
// connection; the socket turns non-blocking, so an accept or receive that
// the owner has not reached yet returns at once; and the calls already
// blocked are cancelled.
void Socket::shutdown_both(NativeSocket handle) {
    if (handle == IntegerHandleTraits::invalid()) return;
    ::shutdown(raw(handle), SD_BOTH);
    set_blocking(raw(handle), false);
    ::CancelIoEx(reinterpret_cast<HANDLE>(raw(handle)), nullptr);
}

void SocketTraits::close(NativeSocket handle) noexcept {
    ::shutdown(raw(handle), SD_SEND);
    ::closesocket(raw(handle));
}

// The steps of a connect (connect_steps.h).

std::vector<std::uint32_t> resolve_ipv4(const std::string& host, std::uint16_t port) {
    if (const int error = start_winsock_once(); error != 0) {
        throw ConnectFailed("Cannot start Windows Sockets: " + system_error_text(error),
                            ConnectFailed::Reason::other);
    }
    ADDRINFOW hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_protocol = IPPROTO_TCP;
    ADDRINFOW* list = nullptr;
    const int rc = GetAddrInfoW(wide_from_utf8(host).c_str(),
                                wide_from_utf8(std::to_string(port)).c_str(), &hints, &list);
    if (rc != 0) fail_to_resolve(host, system_error_text(rc));
    const std::unique_ptr<ADDRINFOW, AddrInfoFree> owned(list);
    return ipv4_addresses<sockaddr_in>(list);
}

int start_connect(const Socket& socket, std::uint32_t address, std::uint16_t port) {
    const sockaddr_in to = ipv4_endpoint(address, port);
    set_blocking(raw(socket.native_handle()), false);
    if (::connect(raw(socket.native_handle()), reinterpret_cast<const sockaddr*>(&to), sizeof to) ==
        0)
        return 0;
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
    FD_SET(raw(socket.native_handle()), &writable);
    FD_SET(raw(socket.native_handle()), &failed);
    timeval limit{};
    limit.tv_sec = static_cast<long>(wait.count() / 1000);
    limit.tv_usec = static_cast<long>((wait.count() % 1000) * 1000);
    const int ready =
        ::select(0, nullptr, &writable, &failed, wait.count() >= 0 ? &limit : nullptr);
    if (ready == SOCKET_ERROR) return WSAGetLastError();
    return ready > 0 ? 0 : kWaitRanOut;
}

int finish_connect(const Socket& socket) {
    int error = 0;
    int length = sizeof error;
    if (::getsockopt(raw(socket.native_handle()), SOL_SOCKET, SO_ERROR,
                     reinterpret_cast<char*>(&error), &length) != 0) {
        return WSAGetLastError();
    }
    // Blocking from here on: receives and sends wait (within their timeout).
    if (error == 0) set_blocking(raw(socket.native_handle()), true);
    return error;
}

const ConnectErrorNumbers kConnectErrorNumbers = {
    .refused = WSAECONNREFUSED,
    .timed_out = WSAETIMEDOUT,
    .network_unreachable = WSAENETUNREACH,
    .host_unreachable = WSAEHOSTUNREACH,
};

}  // namespace filesend
