/*
 * Makes the POSIX calls behind Socket and the steps of an outgoing connect. The Socket methods
 * turn a failed call into a SocketError built from errno, while the connect steps return the error
 * number, so that their caller can decide what to do next. An attempt runs through start_connect,
 * wait_connect and finish_connect in that order, and the socket is non-blocking from the first
 * until the last finds success. Addresses stay in network byte order throughout; ports are in host
 * order and are converted where a sockaddr_in is filled or read.
 */
#include <arpa/inet.h>
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <memory>
#include <string>
#include <utility>

#include "base/io_loop.h"
#include "socket/connect_steps.h"
#include "socket/ipv4_text.h"
#include "socket/socket.h"
#include "socket/socket_error.h"

namespace filesend {
namespace {

// For calls that report failure as a negative result. It has to run directly after the call,
// before anything else can change errno.
void check(int result) {
    if (result < 0) throw socket_error(errno);
}

// The descriptor the POSIX calls take.
int fd_of(const Socket& socket) { return static_cast<int>(socket.native_handle()); }

void set_int_option(int fd, int level, int name, int value) {
    check(::setsockopt(fd, level, name, &value, sizeof value));
}

sockaddr_in ipv4_endpoint(std::uint32_t address, std::uint16_t port) {
    sockaddr_in endpoint{};
    endpoint.sin_family = AF_INET;
    endpoint.sin_port = htons(port);
    endpoint.sin_addr.s_addr = address;
    return endpoint;
}

// Reads the flags first and changes O_NONBLOCK alone, because F_SETFL replaces the whole set of
// status flags.
void set_blocking(int fd, bool blocking) {
    const int flags = ::fcntl(fd, F_GETFL);
    ::fcntl(fd, F_SETFL, blocking ? flags & ~O_NONBLOCK : flags | O_NONBLOCK);
}

struct AddrInfoFree {
    void operator()(addrinfo* list) const { freeaddrinfo(list); }
};

}  // namespace

Socket Socket::open_tcp_ipv4() {
    // SOCK_CLOEXEC sets the flag as the socket is made; a separate fcntl would leave a moment in
    // which another thread's fork and exec could inherit it.
    const int opened = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    check(opened);
    return Socket(opened);
}

void Socket::set_reuse_address() { set_int_option(fd_of(*this), SOL_SOCKET, SO_REUSEADDR, 1); }

void Socket::set_no_delay() const { set_int_option(fd_of(*this), IPPROTO_TCP, TCP_NODELAY, 1); }

void Socket::bind(std::uint32_t ipv4_address, std::uint16_t port) {
    const sockaddr_in address = ipv4_endpoint(ipv4_address, port);
    check(::bind(fd_of(*this), reinterpret_cast<const sockaddr*>(&address), sizeof address));
}

void Socket::listen(int backlog) { check(::listen(fd_of(*this), backlog)); }

int Socket::longest_listen_queue() { return SOMAXCONN; }

namespace {

// Asks the system instead of remembering what bind was given, so after a bind to port 0 it tells
// the port that the system chose.
sockaddr_in bound_to(int fd) {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    check(::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length));
    return address;
}

}  // namespace

std::uint32_t Socket::local_address() const { return bound_to(fd_of(*this)).sin_addr.s_addr; }

std::uint16_t Socket::local_port() const { return ntohs(bound_to(fd_of(*this)).sin_port); }

void Socket::set_receive_timeout(std::chrono::milliseconds timeout) const {
    // Splits the time into whole seconds and the rest in microseconds: 1500 ms becomes 1 s and
    // 500000 us.
    timeval limit{};
    limit.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    limit.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
    check(::setsockopt(fd_of(*this), SOL_SOCKET, SO_RCVTIMEO, &limit, sizeof limit));
}

bool Socket::wait_readable(int timeout_ms) const {
    pollfd entry{fd_of(*this), POLLIN, 0};
    int ready = ::poll(&entry, 1, timeout_ms);
    if (ready < 0 && errno != EINTR) throw socket_error(errno);
    // poll also reports a hang-up or an error as ready, so true means that a receive or accept
    // will not wait, not that data has come.
    return ready > 0;
}

Socket Socket::accept(std::string* peer_address, std::uint32_t* peer_ipv4) const {
    sockaddr_in peer{};
    socklen_t length = sizeof peer;
    const int client =
        ::accept4(fd_of(*this), reinterpret_cast<sockaddr*>(&peer), &length, SOCK_CLOEXEC);
    check(client);
    // Owned before the address text is built, so the client's descriptor is closed if that throws.
    Socket accepted(client);
    if (peer_address != nullptr) {
        *peer_address = endpoint_text(peer.sin_addr.s_addr, ntohs(peer.sin_port));
    }
    if (peer_ipv4 != nullptr) *peer_ipv4 = peer.sin_addr.s_addr;
    return accepted;
}

std::size_t Socket::receive(std::span<char> buffer) const {
    const ssize_t got =
        retry_interrupted([&] { return ::recv(fd_of(*this), buffer.data(), buffer.size(), 0); });
    if (got < 0) throw socket_error(errno);
    return static_cast<std::size_t>(got);
}

// MSG_NOSIGNAL turns a send to a closed stream into an EPIPE error instead of a signal that would
// end the process by default.
void Socket::send_all(std::span<const char> bytes, bool more_follows, std::size_t& sent) const {
    const int flags = MSG_NOSIGNAL | (more_follows ? MSG_MORE : 0);
    const IoOutcome outcome = io_all_bytes(bytes, [&](std::span<const char> rest) {
        return ::send(fd_of(*this), rest.data(), rest.size(), flags);
    });
    // Set before the throw, so the caller learns how many bytes went even when the send fails.
    sent = outcome.done;
    if (outcome.done < bytes.size()) throw socket_error(outcome.shortfall_error());
}

// Setting TCP_NODELAY, even again, sends every segment held back.
void Socket::push_pending() const { set_no_delay(); }

void Socket::shutdown_both(NativeSocket handle) {
    // Skips the "no socket" handle, so stopping a side that has not opened its socket does
    // nothing. The result of shutdown is ignored.
    if (handle != IntegerHandleTraits::invalid()) ::shutdown(static_cast<int>(handle), SHUT_RDWR);
}

void SocketTraits::close(NativeSocket handle) noexcept {
    ::shutdown(static_cast<int>(handle), SHUT_WR);
    ::close(static_cast<int>(handle));
}

// The steps of a connect (connect_steps.h).

std::vector<std::uint32_t> resolve_ipv4(const std::string& host, std::uint16_t port) {
    addrinfo hints{};
    // Limits the answer to IPv4, which the sockaddr_in reading of the list below depends on.
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    const int rc = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &list);
    if (rc != 0) fail_to_resolve(host, gai_strerror(rc));
    const std::unique_ptr<addrinfo, AddrInfoFree> owned(list);
    return ipv4_addresses<sockaddr_in>(list);
}

// The socket must be non-blocking before connect, or the call itself would wait for the peer. A
// result of 0 leaves it so, and finish_connect is still needed to turn it back.
int start_connect(const Socket& socket, std::uint32_t address, std::uint16_t port) {
    const sockaddr_in to = ipv4_endpoint(address, port);
    set_blocking(fd_of(socket), false);
    if (::connect(fd_of(socket), reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) return 0;
    return errno == EINPROGRESS ? kConnectUnderWay : errno;
}

// The socket becomes writable when the attempt succeeds, and poll also wakes when it fails; 0
// therefore means only that finish_connect can now be asked. A negative wait has no limit.
int wait_connect(const Socket& socket, std::chrono::milliseconds wait) {
    pollfd writable{fd_of(socket), POLLOUT, 0};
    const int ready = ::poll(&writable, 1, static_cast<int>(wait.count()));
    if (ready < 0) return errno;
    return ready > 0 ? 0 : kWaitRanOut;
}

int finish_connect(const Socket& socket) {
    int error = 0;
    socklen_t length = sizeof error;
    // Two failures are kept apart: getsockopt itself failing gives errno, while a failed connect
    // arrives in error. In both cases the socket stays non-blocking.
    if (::getsockopt(fd_of(socket), SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
    // Blocking from here on: receives and sends wait (within their timeout).
    if (error == 0) set_blocking(fd_of(socket), true);
    return error;
}

// Gives code shared between platforms these errno values under common names, to compare with what
// the steps above return.
const ConnectErrorNumbers kConnectErrorNumbers = {
    .refused = ECONNREFUSED,
    .timed_out = ETIMEDOUT,
    .network_unreachable = ENETUNREACH,
    .host_unreachable = EHOSTUNREACH,
};

}  // namespace filesend
