/*
 * The POSIX steps of a connect, built on a non-blocking socket so that poll, not connect, does the
 * waiting. For each resolved address the caller starts the connect, waits while it is under way,
 * then asks for its outcome. Failures come back as errno values, except in resolving, which
 * throws.
 */
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <memory>

#include "socket/connect_steps.h"

namespace filesend {
namespace {

struct AddrInfoFree {
    void operator()(addrinfo* list) const { freeaddrinfo(list); }
};

int fd_of(const Socket& socket) { return static_cast<int>(socket.native_handle()); }

void set_blocking(int fd, bool blocking) {
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK);
}

}  // namespace

std::vector<std::uint32_t> resolve_ipv4(const std::string& host, std::uint16_t port) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    // Without a socket type the resolver may list one address several times, once per type, and
    // each would be tried.
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    const int rc = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &list);
    if (rc != 0) {
        throw ConnectFailed("Cannot resolve " + host + ": " + gai_strerror(rc),
                            ConnectFailed::Reason::unreachable);
    }
    const std::unique_ptr<addrinfo, AddrInfoFree> owned(list);
    std::vector<std::uint32_t> addresses;
    for (const addrinfo* a = list; a != nullptr; a = a->ai_next) {
        addresses.push_back(reinterpret_cast<const sockaddr_in*>(a->ai_addr)->sin_addr.s_addr);
    }
    return addresses;
}

int start_connect(const Socket& socket, std::uint32_t address, std::uint16_t port) {
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_port = htons(port);
    to.sin_addr.s_addr = address;
    // Must come before connect, which would otherwise block past the caller's timeout. An
    // immediate success leaves the socket non-blocking too, until finish_connect.
    set_blocking(fd_of(socket), false);
    if (::connect(fd_of(socket), reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) return 0;
    return errno == EINPROGRESS ? kConnectUnderWay : errno;
}

int wait_connect(const Socket& socket, std::chrono::milliseconds wait) {
    pollfd writable{fd_of(socket), POLLOUT, 0};
    // A refused connect also makes the socket ready, so 0 means only that an outcome exists;
    // finish_connect tells which.
    const int ready = ::poll(&writable, 1, static_cast<int>(wait.count()));
    if (ready < 0) return errno;
    return ready > 0 ? 0 : kWaitRanOut;
}

int finish_connect(const Socket& socket) {
    int error = 0;
    socklen_t length = sizeof error;
    // SO_ERROR holds the connect's own result; errno matters only when getsockopt itself fails.
    if (::getsockopt(fd_of(socket), SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
    // Blocking from here on: receives and sends wait (within their timeout).
    if (error == 0) set_blocking(fd_of(socket), true);
    return error;
}

const ConnectErrorNumbers kConnectErrorNumbers = {
    .refused = ECONNREFUSED,
    .timed_out = ETIMEDOUT,
    .network_unreachable = ENETUNREACH,
    .host_unreachable = EHOSTUNREACH,
};

}  // namespace filesend
