/*
 * Connects, sends and receives over a POSIX TCP socket and turns errno values into FetchError and
 * its kinds. The constructor resolves the host to IPv4 addresses and tries them in turn through
 * connect_within, which polls a non-blocking socket; the first that connects is made blocking and
 * its descriptor goes to handle_. The other methods work on handle_, so they need a constructor
 * that succeeded.
 */
#include <fcntl.h>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <memory>

#include "base/io_loop.h"
#include "base/system_error_text.h"
#include "base/unique_fd.h"
#include "client/client_socket.h"
#include "client/fetch_error.h"

namespace filesend {
namespace {

int fd_of(std::intptr_t handle) { return static_cast<int>(handle); }

// Frees the whole list from its head, so the nodes the constructor walks are borrowed and must not
// outlive the AddrInfoList.
struct AddrInfoFree {
    void operator()(addrinfo* list) const { freeaddrinfo(list); }
};
using AddrInfoList = std::unique_ptr<addrinfo, AddrInfoFree>;

std::string endpoint_text(const std::string& host, std::uint16_t port) {
    return host + " port " + std::to_string(port);
}

AddrInfoList resolve_ipv4(const std::string& host, std::uint16_t port) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    const int rc = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &list);
    if (rc != 0) {
        throw FetchConnectFailed("Cannot resolve " + host + ": " + gai_strerror(rc),
                                 FetchConnectFailed::Reason::unreachable);
    }
    return AddrInfoList(list);
}

// What connect_within returns when `stopped` gave the connect up.
constexpr int kConnectGivenUp = -1;

// Connects without blocking and waits for the outcome at most `timeout`
// (0: without a limit of its own), in slices of kConnectStopCheck while
// `stopped` can give it up. Returns 0, the errno of the failure, or
// kConnectGivenUp.
int connect_within(int fd, const addrinfo& address, std::chrono::milliseconds timeout,
                   const ConnectStopped& stopped) {
    if (::connect(fd, address.ai_addr, address.ai_addrlen) == 0) return 0;
    // EINPROGRESS is the normal answer of a non-blocking connect under way; another errno is
    // already the outcome.
    if (errno != EINPROGRESS) return errno;
    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + timeout;
    pollfd writable{fd, POLLOUT, 0};
    for (;;) {
        // Asked before the first wait and again after each slice, so a stop is noticed within
        // about one kConnectStopCheck.
        if (stopped && stopped()) return kConnectGivenUp;
        std::chrono::milliseconds wait{-1};
        if (timeout.count() > 0) {
            // Rounded up: with 0.4 ms left the wait is 1 ms, where rounding down would give 0 and
            // report the timeout early.
            const auto left = std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now());
            if (left.count() <= 0) return ETIMEDOUT;
            wait = left;
        }
        // To poll, -1 means no limit, so that wait too is cut to a slice when a stop can come.
        // Without `stopped`, one poll covers all the time left.
        if (stopped && (wait.count() < 0 || wait > kConnectStopCheck)) wait = kConnectStopCheck;
        const int ready = ::poll(&writable, 1, static_cast<int>(wait.count()));
        if (ready < 0) return errno;
        if (ready > 0) break;
    }
    // Being writable says that the connect has ended, not that it succeeded; SO_ERROR holds 0 or
    // the errno of the failure.
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) return errno;
    return error;
}

FetchConnectFailed::Reason connect_failure_reason(int error) {
    switch (error) {
        case ECONNREFUSED:
            return FetchConnectFailed::Reason::refused;
        case ETIMEDOUT:
            return FetchConnectFailed::Reason::timed_out;
        case ENETUNREACH:
        case EHOSTUNREACH:
            return FetchConnectFailed::Reason::unreachable;
        default:
            return FetchConnectFailed::Reason::other;
    }
}

}  // namespace

ClientSocket::ClientSocket(const std::string& host, std::uint16_t port,
                           std::chrono::milliseconds connect_timeout,
                           const ConnectStopped& stopped) {
    const AddrInfoList addresses = resolve_ipv4(host, port);
    int last_errno = 0;
    // Each address gets the full connect_timeout, so two silent ones at 500 ms take about a
    // second. A stop ends the whole constructor instead of moving on to the next address.
    for (const addrinfo* a = addresses.get(); a != nullptr; a = a->ai_next) {
        UniqueFd fd(
            ::socket(a->ai_family, a->ai_socktype | SOCK_NONBLOCK | SOCK_CLOEXEC, a->ai_protocol));
        if (!fd.valid()) {
            last_errno = errno;
            continue;
        }
        last_errno = connect_within(fd.get(), *a, connect_timeout, stopped);
        if (last_errno == kConnectGivenUp) {
            throw FetchConnectFailed("Connecting to " + endpoint_text(host, port) + " was stopped",
                                     FetchConnectFailed::Reason::other);
        }
        // Leaving the pass closes this attempt's socket through UniqueFd; last_errno keeps the
        // failure of the latest address for the final message.
        if (last_errno != 0) continue;
        // Blocking from here on: receives and sends wait (within their timeout).
        ::fcntl(fd.get(), F_SETFL, ::fcntl(fd.get(), F_GETFL) & ~O_NONBLOCK);
        const int on = 1;
        ::setsockopt(fd.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        handle_ = UniqueHandle<ClientSocketTraits>(fd.release());
        return;
    }
    // Without a connect_timeout, ETIMEDOUT comes from the system's own limit and gets the system's
    // text, since "no answer within 0 ms" would be untrue.
    const std::string reason =
        last_errno == ETIMEDOUT && connect_timeout.count() > 0
            ? "no answer within " + std::to_string(connect_timeout.count()) + " ms"
            : system_error_text(last_errno);
    throw FetchConnectFailed("Cannot connect to " + endpoint_text(host, port) + ": " + reason,
                             connect_failure_reason(last_errno));
}

void ClientSocket::send_all(std::string_view bytes) {
    const IoOutcome sent =
        io_all_bytes(std::span<const char>(bytes), [&](std::span<const char> rest) {
            // MSG_NOSIGNAL turns a broken connection into an EPIPE error; without it SIGPIPE would
            // by default end the process.
            return ::send(fd_of(handle_.get()), rest.data(), rest.size(), MSG_NOSIGNAL);
        });
    if (sent.done < bytes.size()) {
        throw FetchError(std::string("Sending to the server failed: ") +
                         system_error_text(sent.shortfall_error()));
    }
}

std::size_t ClientSocket::receive(std::span<char> into) {
    const ssize_t got = retry_interrupted(
        [&] { return ::recv(fd_of(handle_.get()), into.data(), into.size(), 0); });
    if (got >= 0) return static_cast<std::size_t>(got);
    // On a blocking socket these errno values mean that SO_RCVTIMEO ran out.
    if (errno == EAGAIN || errno == EWOULDBLOCK) {
        throw FetchTimeout("No data from the server for " +
                           std::to_string(receive_timeout_.count()) + " ms");
    }
    throw FetchError(std::string("Receiving from the server failed: ") + system_error_text(errno));
}

void ClientSocketTraits::close(std::intptr_t handle) noexcept { ::close(fd_of(handle)); }

void ClientSocket::set_receive_timeout(std::chrono::milliseconds timeout) {
    // 2500 ms becomes 2 s and 500000 us; 0 gives an all-zero timeval, which the system takes as no
    // limit.
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    tv.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
    if (::setsockopt(fd_of(handle_.get()), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0) {
        throw FetchError(std::string("Cannot set the receive timeout: ") +
                         system_error_text(errno));
    }
    receive_timeout_ = timeout;
}

}  // namespace filesend
