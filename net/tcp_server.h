#pragma once
// The listening service: one listener thread on 0.0.0.0, one thread per
// accepted client, each calling the request handler once per turn.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/connection.h"
#include "net/connection_observer.h"

namespace filesend {

class TcpServer {
public:
    // Called in the connection's thread, once per turn, never twice at once
    // for one connection; whatever it throws is handled by the turn rules.
    using RequestHandler = std::function<void(Connection&)>;

    static constexpr int kListenQueue = 15;
    static constexpr int kTerminateWaitTimeMs = 5000;

    TcpServer();
    // Stops if active, then waits for every thread the server made, however
    // long that takes.
    ~TcpServer();
    TcpServer(const TcpServer&) = delete;
    TcpServer& operator=(const TcpServer&) = delete;

    void set_request_handler(RequestHandler handler);  // before the first start
    // Before the first start; null: none. Not owned: it must outlive the
    // server (its destructor waits for the last connection thread).
    void set_connection_observer(ConnectionObserver* observer);
    void set_default_port(std::uint16_t port);  // used by the next start; 0: the system chooses
    // Used by the next start: an IPv4 address in network byte order; every
    // interface (INADDR_ANY) unless set.
    void set_listen_address(std::uint32_t address);

    // true: start when not active (BindFailed, SocketUnavailable,
    // SocketError leave Active false). false: stop when active
    // (StopTimeout leaves Active true).
    void set_active(bool active);
    bool active() const;

    // The port the listening socket is bound to while listening.
    std::uint16_t bound_port() const;
    // Live connection threads.
    std::size_t connection_count() const;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace filesend
