/*
 * Thin wrappers over the IPv4 socket calls for a listener and its clients on 127.0.0.1. One side
 * listens and accepts, the other connects with the port that the listener reported, and both can
 * then use the same timeout, send and receive helpers. A failed call becomes a std::runtime_error
 * with the call's name and the system's error text.
 */
#include "bench/loopback_socket.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <string>

#include "core/system_error_text.h"

namespace filesend::bench {
namespace {

// Must come right after the failed call, before anything else can change errno.
[[noreturn]] void fail(const char* call) {
    throw std::runtime_error(std::string(call) + ": " + system_error_text(errno));
}

sockaddr_in loopback_address(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

Socket new_tcp_socket() {
    Socket socket(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (socket.get() < 0) fail("socket");
    return socket;
}

}  // namespace

Socket listen_on_loopback(std::uint16_t& port) {
    Socket listener = new_tcp_socket();
    // Port 0 asks the system for a free one; getsockname below then fills in the number.
    sockaddr_in address = loopback_address(0);
    if (::bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        fail("bind");
    }
    if (::listen(listener.get(), 16) != 0) fail("listen");
    socklen_t length = sizeof address;
    if (::getsockname(listener.get(), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        fail("getsockname");
    }
    port = ntohs(address.sin_port);
    return listener;
}

Socket accept_client(const Socket& listener, std::chrono::milliseconds timeout) {
    pollfd waiting{listener.get(), POLLIN, 0};
    // Waiting here first puts a bound on accept4, which would wait without limit on a blocking
    // listener. A signal that interrupts poll counts as a failure.
    const int ready = ::poll(&waiting, 1, static_cast<int>(timeout.count()));
    if (ready < 0) fail("poll");
    if (ready == 0) throw std::runtime_error("no client connected in time");
    Socket client(::accept4(listener.get(), nullptr, nullptr, SOCK_CLOEXEC));
    if (client.get() < 0) fail("accept4");
    return client;
}

Socket connect_to_loopback(std::uint16_t port) {
    Socket socket = new_tcp_socket();
    sockaddr_in address = loopback_address(port);
    if (::connect(socket.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        fail("connect");
    }
    return socket;
}

void set_io_timeout(const Socket& socket, std::chrono::milliseconds timeout) {
    timeval value{};
    // 1500 ms becomes 1 s and 500000 us. When the time runs out, send and recv fail with EAGAIN,
    // which the helpers below turn into an exception.
    value.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    value.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
    if (::setsockopt(socket.get(), SOL_SOCKET, SO_RCVTIMEO, &value, sizeof value) != 0 ||
        ::setsockopt(socket.get(), SOL_SOCKET, SO_SNDTIMEO, &value, sizeof value) != 0) {
        fail("setsockopt");
    }
}

void send_all(const Socket& socket, std::span<const char> bytes) {
    // The span shrinks by what each send took; an empty one makes no call at all.
    while (!bytes.empty()) {
        const ssize_t sent = ::send(socket.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR) continue;
            fail("send");
        }
        bytes = bytes.subspan(static_cast<std::size_t>(sent));
    }
}

std::size_t receive_some(const Socket& socket, std::span<char> buffer) {
    for (;;) {
        const ssize_t got = ::recv(socket.get(), buffer.data(), buffer.size(), 0);
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno != EINTR) fail("recv");
    }
}

}  // namespace filesend::bench
