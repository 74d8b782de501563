#pragma once
// What a front end learns about each receiver of a running service: where it
// connected from, and how its connection ended.

#include <cstdint>
#include <string>

namespace filesend {

// Numbers the connections of one server from 1, never reused while the
// server exists, across stops and starts.
using ConnectionId = std::uint64_t;

class ConnectionObserver {
public:
    virtual ~ConnectionObserver() = default;

    // Both are called on the connection's own thread, never while the server
    // holds a lock, and never twice at once for one connection; different
    // connections call at the same time. connected() comes before the first
    // request is read, ended() after the last one, once the socket is closed.
    // Neither may throw: nobody is there to catch it.

    // peer_address: "a.b.c.d:port".
    virtual void connected(ConnectionId id, const std::string& peer_address) noexcept = 0;
    // bytes_sent: every reply that left whole (header lines and chunks).
    // reason: empty when the connection's stream ended, whether the receiver
    // closed it or a stop shut it; otherwise the text of the failure that
    // ended it, e.g. "Socket Error # 10054\r\nConnection reset by peer.".
    virtual void ended(ConnectionId id, std::uint64_t bytes_sent,
                       const std::string& reason) noexcept = 0;
    // A client the allow list keeps out was closed at accept, on the
    // listener's thread: `refused` counts them since the server was made.
    virtual void refused(std::uint64_t /*refused*/) noexcept {}
};

}  // namespace filesend
