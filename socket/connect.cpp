#include "socket/connect.h"

#include <string>

#include "base/system_error_text.h"
#include "socket/connect_steps.h"
#include "socket/socket_error.h"

namespace filesend {
namespace {

// What connect_within returns when `stopped` gave the connect up.
constexpr int kConnectGivenUp = -1;

ConnectFailed::Reason failure_reason(int error) {
    const ConnectErrorNumbers& numbers = kConnectErrorNumbers;
    if (error == numbers.refused) return ConnectFailed::Reason::refused;
    if (error == numbers.timed_out) return ConnectFailed::Reason::timed_out;
    if (error == numbers.network_unreachable || error == numbers.host_unreachable) {
        return ConnectFailed::Reason::unreachable;
    }
    return ConnectFailed::Reason::other;
}

// How long the next wait for a connect under way may be: what is left of
// `timeout` (0: no limit of its own, negative here), in slices of
// kConnectStopCheck while `stopped` can give the connect up; zero once the
// time has run out.
std::chrono::milliseconds next_wait(std::chrono::steady_clock::time_point deadline,
                                    std::chrono::milliseconds timeout,
                                    const ConnectStopped& stopped) {
    std::chrono::milliseconds wait{-1};
    if (timeout.count() > 0) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) return std::chrono::milliseconds{0};
        wait = left;
    }
    if (stopped && (wait.count() < 0 || wait > kConnectStopCheck)) wait = kConnectStopCheck;
    return wait;
}

// Connects the open socket to one address within `timeout`: 0 once
// connected, the error number, or kConnectGivenUp.
int connect_within(const Socket& socket, std::uint32_t address, std::uint16_t port,
                   std::chrono::milliseconds timeout, const ConnectStopped& stopped) {
    const int started = start_connect(socket, address, port);
    if (started != kConnectUnderWay && started != 0) return started;
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (int waited = started; waited != 0;) {
        if (stopped && stopped()) return kConnectGivenUp;
        const std::chrono::milliseconds wait = next_wait(deadline, timeout, stopped);
        if (wait.count() == 0) return kConnectErrorNumbers.timed_out;
        waited = wait_connect(socket, wait);
        if (waited != 0 && waited != kWaitRanOut) return waited;
    }
    return finish_connect(socket);
}

// Opens a socket into `socket` and connects it to one address: 0 once
// connected (Nagle's algorithm off), the error number, or kConnectGivenUp.
int try_address(Socket& socket, std::uint32_t address, std::uint16_t port,
                std::chrono::milliseconds timeout, const ConnectStopped& stopped) {
    try {
        socket = Socket::open_tcp_ipv4();
        const int error = connect_within(socket, address, port, timeout, stopped);
        if (error == 0) socket.set_no_delay();
        return error;
    } catch (const SocketError& failed) {
        return failed.errno_value();
    }
}

}  // namespace

void fail_to_resolve(const std::string& host, const std::string& resolver_text) {
    throw ConnectFailed("Cannot resolve " + host + ": " + resolver_text,
                        ConnectFailed::Reason::unreachable);
}

Socket connect_tcp_ipv4(const std::string& host, std::uint16_t port,
                        std::chrono::milliseconds connect_timeout, const ConnectStopped& stopped) {
    const std::string endpoint = host + " port " + std::to_string(port);
    int last_error = 0;
    for (const std::uint32_t address : resolve_ipv4(host, port)) {
        Socket socket;
        last_error = try_address(socket, address, port, connect_timeout, stopped);
        if (last_error == 0) return socket;
        if (last_error == kConnectGivenUp) {
            throw ConnectFailed("Connecting to " + endpoint + " was stopped",
                                ConnectFailed::Reason::other);
        }
    }
    const ConnectFailed::Reason reason = failure_reason(last_error);
    const std::string why =
        reason == ConnectFailed::Reason::timed_out && connect_timeout.count() > 0
            ? "no answer within " + std::to_string(connect_timeout.count()) + " ms"
            : system_error_text(last_error);
    throw ConnectFailed("Cannot connect to " + endpoint + ": " + why, reason);
}

}  // namespace filesend
