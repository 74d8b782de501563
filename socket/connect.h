#pragma once
// Connecting to a host's port over IPv4, the receiving side's addition to the
// socket layer: the name is resolved, each of its addresses tried in turn
// within a time limit, and a connect still waiting can be given up from
// elsewhere.

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

#include "base/error.h"
#include "socket/socket.h"

namespace filesend {

// Asked every kConnectStopCheck while a connect waits for the other side:
// true gives the connect up at once. Empty: the connect is never given up.
using ConnectStopped = std::function<bool()>;
inline constexpr std::chrono::milliseconds kConnectStopCheck{50};

// Connecting failed, and why, as far as the system tells it.
class ConnectFailed : public Error {
public:
    enum class Reason {
        refused,      // nothing listens there
        timed_out,    // no answer within the connect timeout
        unreachable,  // the name does not resolve, or no route
        other,
    };
    ConnectFailed(const std::string& message, Reason reason)
        : Error("ConnectFailed", message), reason_(reason) {}
    Reason reason() const { return reason_; }

private:
    Reason reason_;
};

// Resolves host as IPv4, connects, and turns Nagle's algorithm off, since
// every request is a few bytes the other side is waiting for. Each address
// tried gets at most `connect_timeout` (0: the system's own limit, which is
// minutes when nothing answers). The socket is blocking. Throws
// ConnectFailed, of reason other when `stopped` gave the connect up.
Socket connect_tcp_ipv4(const std::string& host, std::uint16_t port,
                        std::chrono::milliseconds connect_timeout = std::chrono::milliseconds{0},
                        const ConnectStopped& stopped = {});

}  // namespace filesend
