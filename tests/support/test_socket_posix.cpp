/*
 * Implements TestSocket with POSIX calls on IPv4 loopback sockets. A server calls
 * listen_on_loopback, reads its port with local_port, then waits with wait_readable and takes
 * clients with accept; a client calls open_tcp, may bind a source address, and calls
 * connect_loopback. Data then moves through receive and send_some, which turn errno into the few
 * outcomes a test tells apart.
 */
#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>

#include "base/system_error_text.h"
#include "tests/support/test_socket.h"

namespace filesend::test_support {
namespace {

int fd_of(TestSocket::Handle handle) { return static_cast<int>(handle); }

sockaddr_in loopback_address(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

}  // namespace

// Reads errno, so it must be called right after the failed call, before another one can change it.
std::string socket_failure_text(const char* what) {
    return std::string(what) + ": " + system_error_text(errno);
}

TestSocket TestSocket::open_tcp() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) throw std::runtime_error(socket_failure_text("socket"));
    return TestSocket(fd);
}

TestSocket TestSocket::listen_on_loopback(int backlog) {
    TestSocket socket = open_tcp();
    // Port 0 lets the system choose; local_port() then tells which one it was.
    const sockaddr_in address = loopback_address(0);
    if (::bind(fd_of(socket.handle_), reinterpret_cast<const sockaddr*>(&address),
               sizeof address) != 0 ||
        ::listen(fd_of(socket.handle_), backlog) != 0) {
        // The throw closes the socket through its destructor.
        throw std::runtime_error(socket_failure_text("cannot listen on a loopback port"));
    }
    return socket;
}

void TestSocket::set_timeouts(std::chrono::milliseconds timeout) const {
    timeval tv{};
    // tv_usec must stay below 1,000,000, hence the split: 1500 ms gives 1 s and 500,000 us. A
    // timeout of 0 means no limit at all.
    tv.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    tv.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
    ::setsockopt(fd_of(handle_), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd_of(handle_), SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

void TestSocket::set_no_delay() const {
    const int on = 1;
    ::setsockopt(fd_of(handle_), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

void TestSocket::set_linger_zero() const {
    // Lingering on, for 0 seconds: close() then aborts the connection.
    const linger option{1, 0};
    ::setsockopt(fd_of(handle_), SOL_SOCKET, SO_LINGER, &option, sizeof option);
}

void TestSocket::bind_loopback_source(unsigned char last_byte) const {
    sockaddr_in address = loopback_address(0);
    // Replaces the low byte only: 0x7F000001 with last_byte 5 gives 0x7F000005. Must happen before
    // connecting, which would otherwise pick the source itself.
    address.sin_addr.s_addr = htonl((INADDR_LOOPBACK & ~0xFFu) | last_byte);
    if (::bind(fd_of(handle_), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        throw std::runtime_error(socket_failure_text("bind"));
    }
}

void TestSocket::connect_loopback(std::uint16_t port) const {
    const sockaddr_in address = loopback_address(port);
    if (::connect(fd_of(handle_), reinterpret_cast<const sockaddr*>(&address), sizeof address) !=
        0) {
        throw std::runtime_error(socket_failure_text("connect"));
    }
}

std::uint16_t TestSocket::local_port() const {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getsockname(fd_of(handle_), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error(socket_failure_text("getsockname"));
    }
    return ntohs(address.sin_port);
}

bool TestSocket::wait_readable(std::chrono::milliseconds within) const {
    pollfd ready{fd_of(handle_), POLLIN, 0};
    const int count = ::poll(&ready, 1, static_cast<int>(within.count()));
    if (count < 0 && errno != EINTR) throw std::runtime_error(socket_failure_text("poll"));
    // A hang-up or socket error also counts as ready, so true does not promise data; the receive
    // that follows tells which it is.
    return count > 0;
}

TestSocket TestSocket::accept() const {
    // A failure returns -1, which is kNone, so the result is simply not open. SOCK_CLOEXEC is
    // asked for here because an accepted socket does not inherit it from the listener.
    return TestSocket(::accept4(fd_of(handle_), nullptr, nullptr, SOCK_CLOEXEC));
}

// `n` must be above 0: a receive of 0 bytes returns 0, which would read as the end of the stream.
Received TestSocket::receive(char* into, std::size_t n) const {
    Received result;
    const ssize_t got = ::recv(fd_of(handle_), into, n, 0);
    if (got > 0) {
        result.count = static_cast<std::size_t>(got);
    } else if (got == 0) {
        result.end_of_stream = true;
    } else if (errno == ECONNRESET) {
        result.end_of_stream = true;
        result.reset = true;
    } else if (errno == EINTR || errno == EAGAIN) {
        // EAGAIN is also how an expired set_timeouts() limit shows, so a caller that loops on
        // retry needs a bound of its own.
        result.retry = true;
    } else {
        throw std::runtime_error(socket_failure_text("recv"));
    }
    return result;
}

std::size_t TestSocket::send_some(const char* bytes, std::size_t n) const {
    for (;;) {
        const ssize_t sent = ::send(fd_of(handle_), bytes, n, MSG_NOSIGNAL);
        if (sent >= 0) return static_cast<std::size_t>(sent);
        // Only an interrupted send is repeated; an expired send timeout gives 0, just as a closed
        // peer does.
        if (errno != EINTR) return 0;
    }
}

// Ends the sending side only; the peer sees the end of the stream while its answer can still be
// received.
void TestSocket::shutdown_send() const { ::shutdown(fd_of(handle_), SHUT_WR); }

void TestSocket::close() {
    // The handle is cleared as it is closed, so a second close() or the destructor cannot close a
    // descriptor number reused since.
    if (handle_ != kNone) ::close(fd_of(std::exchange(handle_, kNone)));
}

}  // namespace filesend::test_support
