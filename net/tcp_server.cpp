/*
 * Starts and stops a TCP server and reports its state. A start opens the listening socket,
 * publishes its address and port, and hands it to a listener thread that feeds the connection
 * list; a stop takes these down in the opposite direction, listener first. Starts, stops and
 * settings take turns on the control mutex, while most status calls read atomics and need not wait
 * for a stop in progress.
 */
#include "net/tcp_server.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <utility>

#include "core/errors.h"
#include "net/connection_list.h"
#include "net/listener_thread.h"
#include "net/listening_socket.h"
#include "net/run_buffer_pool.h"
#include "socket/socket.h"

namespace filesend {

// Its start and stop take no lock and do not check active themselves: the TcpServer methods do
// both before calling them.
class TcpServer::Impl {
public:
    void start(std::uint32_t address, std::uint16_t port) {
        Socket listening = open_listening_socket(address, port);
        bound_address.store(listening.local_address());
        bound_port.store(listening.local_port());
        // Made once, so that the budget holds across starts as well.
        if (!run_buffers) run_buffers = std::make_shared<RunBufferPool>(run_buffer_budget);
        auto callbacks = std::make_shared<const ConnectionCallbacks>(
            ConnectionCallbacks{request_handler, observer, run_buffers});
        listener = std::make_unique<ListenerThread>(std::move(listening), std::move(callbacks),
                                                    connections, allowed, refused);
        // Set last, so that a start that throws on the way leaves the server inactive and can be
        // tried again.
        active.store(true);
    }

    void stop() {
        // The listener goes before wake_all: a connection it added afterwards would miss the wake
        // and hold up the wait.
        listener.reset();
        bound_address.store(0);
        bound_port.store(0);
        connections.wake_all();
        connections.wait_until_empty_for(kTerminateWait);
        connections.join_finished();
        // On a timeout active stays true, so a later start does nothing, while another stop runs
        // these steps again; resetting the empty listener is harmless.
        if (connections.size() != 0) throw StopTimeout();
        active.store(false);
    }

    std::mutex control;  // one start or stop at a time
    RequestHandler request_handler;
    ConnectionObserver* observer = nullptr;
    std::size_t run_buffer_budget = kRunBufferBudgetBytes;
    std::shared_ptr<RunBufferPool> run_buffers;
    AllowList allowed;
    std::atomic<std::uint64_t> refused{0};
    std::atomic<std::uint32_t> bound_address{0};
    std::atomic<std::uint16_t> bound_port{0};
    std::atomic<bool> active{false};
    // Declared before the listener, which hands threads to it, so that the
    // listener is gone first.
    ConnectionList connections;
    std::unique_ptr<ListenerThread> listener;
};

TcpServer::TcpServer() : impl_(std::make_unique<Impl>()) {}

// The connection list's own end waits for every connection thread, however
// long that takes, once the listener is gone.
TcpServer::~TcpServer() {
    // The guard ends with this body, before impl_ and the mutex inside it are destroyed.
    std::lock_guard lock(impl_->control);
    impl_->listener.reset();
    impl_->connections.wake_all();
}

void TcpServer::set_request_handler(RequestHandler handler) {
    std::lock_guard lock(impl_->control);
    impl_->request_handler = std::move(handler);
}

void TcpServer::set_connection_observer(ConnectionObserver* observer) {
    std::lock_guard lock(impl_->control);
    impl_->observer = observer;
}

// Takes effect only before the first successful making of the pool; later starts keep the existing
// pool and its budget.
void TcpServer::set_run_buffer_budget(std::size_t bytes) {
    std::lock_guard lock(impl_->control);
    impl_->run_buffer_budget = bytes;
}

void TcpServer::set_allow_list(AllowList allowed) {
    std::lock_guard lock(impl_->control);
    impl_->allowed = std::move(allowed);
}

void TcpServer::start(std::uint32_t address, std::uint16_t port) {
    std::lock_guard lock(impl_->control);
    // While active, a second start is ignored, even with another address or port.
    if (!impl_->active.load()) impl_->start(address, port);
}

void TcpServer::stop() {
    std::lock_guard lock(impl_->control);
    if (impl_->active.load()) impl_->stop();
}

bool TcpServer::active() const { return impl_->active.load(); }

std::uint32_t TcpServer::bound_address() const { return impl_->bound_address.load(); }

// Reads 0 once a stop has dropped the listener, even while active() is still true because
// connections are being waited for.
std::uint16_t TcpServer::bound_port() const { return impl_->bound_port.load(); }

std::size_t TcpServer::connection_count() const { return impl_->connections.size(); }

std::size_t TcpServer::run_buffer_bytes() const {
    // Needed because start may be setting the run_buffers pointer; the call therefore waits while
    // a stop is running.
    std::lock_guard lock(impl_->control);
    return impl_->run_buffers ? impl_->run_buffers->bytes_made() : 0;
}

std::uint64_t TcpServer::refused_count() const { return impl_->refused.load(); }

}  // namespace filesend
