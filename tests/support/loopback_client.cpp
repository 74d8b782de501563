#include "tests/support/loopback_client.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <stdexcept>
#include <utility>

#include "core/system_error_text.h"

namespace filesend::test_support {
namespace {

using Clock = std::chrono::steady_clock;

std::runtime_error failure(const char* what) {
    return std::runtime_error(std::string(what) + ": " + system_error_text(errno));
}

timeval to_timeval(std::chrono::milliseconds ms) {
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(ms.count() / 1000);
    tv.tv_usec = static_cast<suseconds_t>((ms.count() % 1000) * 1000);
    return tv;
}

int remaining_ms(Clock::time_point deadline) {
    auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

enum class Wait { readable, timed_out };

Wait wait_readable(int fd, Clock::time_point deadline) {
    for (;;) {
        pollfd p{fd, POLLIN, 0};
        int ready = ::poll(&p, 1, remaining_ms(deadline));
        if (ready > 0) return Wait::readable;
        if (ready == 0) return Wait::timed_out;
        if (errno != EINTR) throw failure("poll");
    }
}

// One receive after the socket became readable: the count, 0 at end of
// stream, -1 for a reset (end_of_stream and reset then set in result).
ssize_t receive_once(int fd, char* into, std::size_t n, ReadResult& result) {
    ssize_t got = ::recv(fd, into, n, 0);
    if (got > 0) return got;
    if (got == 0) {
        result.end_of_stream = true;
        return 0;
    }
    if (errno == ECONNRESET) {
        result.end_of_stream = true;
        result.reset = true;
        return 0;
    }
    if (errno == EINTR || errno == EAGAIN) return -1;
    throw failure("recv");
}

}  // namespace

LoopbackClient::LoopbackClient(std::uint16_t port, std::chrono::milliseconds timeout)
    : timeout_(timeout) {
    fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd_ < 0) throw failure("socket");
    timeval tv = to_timeval(timeout);
    ::setsockopt(fd_, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd_, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        auto error = failure("connect");
        close();
        throw error;
    }
}

LoopbackClient::~LoopbackClient() { close(); }

LoopbackClient::LoopbackClient(LoopbackClient&& other) noexcept
    : fd_(std::exchange(other.fd_, -1)), timeout_(other.timeout_) {}

LoopbackClient& LoopbackClient::operator=(LoopbackClient&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = std::exchange(other.fd_, -1);
        timeout_ = other.timeout_;
    }
    return *this;
}

void LoopbackClient::send(std::string_view bytes) {
    while (!bytes.empty()) {
        ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR) continue;
            throw failure("send");
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
}

void LoopbackClient::send_line(std::string_view text) {
    std::string line(text);
    line += "\r\n";
    send(line);
}

ReadResult LoopbackClient::receive(std::size_t n) {
    ReadResult result;
    result.bytes.resize(n);
    std::size_t have = 0;
    Clock::time_point deadline = Clock::now() + timeout_;
    while (have < n && !result.end_of_stream) {
        if (wait_readable(fd_, deadline) == Wait::timed_out) {
            result.timed_out = true;
            break;
        }
        ssize_t got = receive_once(fd_, result.bytes.data() + have, n - have, result);
        if (got > 0) have += static_cast<std::size_t>(got);
    }
    result.bytes.resize(have);
    return result;
}

std::size_t LoopbackClient::receive_into(char* buffer, std::size_t n) {
    ReadResult ignored;
    std::size_t have = 0;
    Clock::time_point deadline = Clock::now() + timeout_;
    while (have < n && !ignored.end_of_stream) {
        if (wait_readable(fd_, deadline) == Wait::timed_out) break;
        ssize_t got = receive_once(fd_, buffer + have, n - have, ignored);
        if (got > 0) have += static_cast<std::size_t>(got);
    }
    return have;
}

ReadResult LoopbackClient::receive_until_end(std::chrono::milliseconds within) {
    ReadResult result;
    char chunk[65536];
    Clock::time_point deadline = Clock::now() + within;
    while (!result.end_of_stream) {
        if (wait_readable(fd_, deadline) == Wait::timed_out) {
            result.timed_out = true;
            break;
        }
        ssize_t got = receive_once(fd_, chunk, sizeof chunk, result);
        if (got > 0) result.bytes.append(chunk, static_cast<std::size_t>(got));
    }
    return result;
}

bool LoopbackClient::ends_silently(std::chrono::milliseconds within) {
    ReadResult result = receive_until_end(within);
    return result.end_of_stream && result.bytes.empty();
}

void LoopbackClient::shutdown_send() { ::shutdown(fd_, SHUT_WR); }

void LoopbackClient::close() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
}

void LoopbackClient::reset() {
    if (fd_ < 0) return;
    linger option{1, 0};
    ::setsockopt(fd_, SOL_SOCKET, SO_LINGER, &option, sizeof option);
    close();
}

std::uint16_t LoopbackClient::local_port() const {
    sockaddr_in address{};
    socklen_t length = sizeof address;
    if (::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw failure("getsockname");
    }
    return ntohs(address.sin_port);
}

}  // namespace filesend::test_support
