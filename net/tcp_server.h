#pragma once
// The listening service: one listener thread on the IPv4 address and port of
// each start (every interface, or one address), one thread per accepted
// client, each calling the request handler once per turn.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "core/connection.h"
#include "net/connection_observer.h"
#include "net/ipv4_range.h"

namespace filesend {

class TcpServer {
public:
    // Called in the connection's thread, once per turn, never twice at once
    // for one connection; whatever it throws is handled by the turn rules.
    // The id is the one the connection observer is told.
    using RequestHandler = std::function<void(ConnectionId, Connection&)>;

    // How long stop waits for the connection threads to end.
    static constexpr std::chrono::milliseconds kTerminateWait{5000};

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
    // Before the first start: what the buffers for runs of requests may hold
    // together, for every connection of every start (default
    // kRunBufferBudgetBytes in net/run_buffer_pool.h).
    void set_run_buffer_budget(std::size_t bytes);
    // Before a start: the clients it serves (see net/listener_thread.h); an
    // empty list, as at first, serves everyone.
    void set_allow_list(AllowList allowed);

    // Listens on the IPv4 address (network byte order; kEveryInterface in
    // net/ipv4_address.h) and port (0: the system chooses) unless already
    // active, when it does nothing. BindFailed, SocketUnavailable and
    // SocketError leave the server stopped.
    void start(std::uint32_t address, std::uint16_t port);
    // Stops listening and ends every connection, waiting up to
    // kTerminateWait for their threads; StopTimeout leaves the server
    // active. Stopped already: nothing.
    void stop();
    bool active() const;

    // What the listening socket is bound to while listening (address in
    // network byte order), 0 while stopped.
    std::uint32_t bound_address() const;
    std::uint16_t bound_port() const;
    // Live connection threads.
    std::size_t connection_count() const;
    // What the buffers for runs made so far hold; never over the budget.
    std::size_t run_buffer_bytes() const;
    // Clients closed at accept since the server was made, not being on
    // the allow list.
    std::uint64_t refused_count() const;

private:
    class Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace filesend
