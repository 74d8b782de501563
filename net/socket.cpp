/*
 * Owns one TCP descriptor per object, closes it on destruction and leaves -1 behind when moved
 * from. A listening socket goes through open_tcp_ipv4, bind_any, listen and accept, and each
 * accepted client becomes a Socket of its own for receive and send_all. Failures are thrown with
 * their errno, except that receive and send_all retry after a signal, and shutdown_both and close
 * ignore errors.
 */
#include "net/socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <utility>

#include "net/socket_error.h"

namespace filesend {
namespace {

void check(int result) {
    if (result < 0) throw socket_error(errno);
}

void set_int_option(int fd, int level, int name, int value) {
    check(::setsockopt(fd, level, name, &value, sizeof value));
}

}  // namespace

Socket::~Socket() { close(); }

Socket::Socket(Socket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}

Socket& Socket::operator=(Socket&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
    }
    return *this;
}

Socket Socket::open_tcp_ipv4() {
    int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    check(fd);
    return Socket(fd);
}

void Socket::set_reuse_address() { set_int_option(fd_, SOL_SOCKET, SO_REUSEADDR, 1); }

void Socket::set_no_delay() const { set_int_option(fd_, IPPROTO_TCP, TCP_NODELAY, 1); }

void Socket::bind_any(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    check(::bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address));
}

void Socket::listen(int backlog) { check(::listen(fd_, backlog)); }

// After a bind to port 0 this tells which port the system chose.
std::uint16_t Socket::local_port() const {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    check(::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length));
    return ntohs(address.sin_port);
}

bool Socket::wait_readable(int timeout_ms) const {
    pollfd entry{fd_, POLLIN, 0};
    int ready = ::poll(&entry, 1, timeout_ms);
    // A signal counts as nothing ready, so false can come back before timeout_ms has passed.
    if (ready < 0 && errno != EINTR) throw socket_error(errno);
    return ready > 0;
}

Socket Socket::accept() const {
    int fd = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    check(fd);
    return Socket(fd);
}

std::size_t Socket::receive(std::span<char> buffer) const {
    for (;;) {
        ssize_t got = ::recv(fd_, buffer.data(), buffer.size(), 0);
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) throw socket_error(errno);
    }
}

void Socket::send_all(std::span<const char> bytes, bool more_follows) const {
    // MSG_NOSIGNAL turns a send on a broken stream into EPIPE; otherwise SIGPIPE would by default
    // end the process.
    const int flags = MSG_NOSIGNAL | (more_follows ? MSG_MORE : 0);
    while (!bytes.empty()) {
        ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), flags);
        if (sent < 0) {
            if (errno == EINTR) continue;
            throw socket_error(errno);
        }
        // The kernel may take only part: with 4000 of 10000 bytes sent, the next turn offers the
        // remaining 6000.
        bytes = bytes.subspan(static_cast<std::size_t>(sent));
    }
}

// Setting TCP_NODELAY, even again, sends every segment held back.
void Socket::push_pending() const { set_no_delay(); }

void Socket::shutdown_both() const {
    // The descriptor stays open, so its number cannot be reused while another thread is still
    // blocked on it.
    if (fd_ >= 0) ::shutdown(fd_, SHUT_RDWR);
}

void Socket::close() {
    if (fd_ < 0) return;
    ::shutdown(fd_, SHUT_WR);
    ::close(std::exchange(fd_, -1));
}

}  // namespace filesend
