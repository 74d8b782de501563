#include "net/tcp_server.h"

#include <atomic>
#include <chrono>
#include <mutex>
#include <thread>
#include <utility>

#include "core/errors.h"
#include "net/connection_list.h"
#include "net/listener_thread.h"
#include "net/socket.h"
#include "net/socket_error.h"

namespace filesend {
namespace {

[[noreturn]] void fail_address_in_use() {
    throw BindFailed("Could not bind socket. Address and port are already in use.");
}

Socket open_listening_socket(std::uint16_t port) {
    Socket socket;
    try {
        socket = Socket::open_tcp_ipv4();
    } catch (const SocketError&) {
        throw SocketUnavailable("Cannot allocate socket.");
    }
    socket.set_reuse_address();
    try {
        socket.bind_any(port);
        // With address reuse on, a socket that holds the port without
        // listening yet shows up here rather than at the bind.
        socket.listen(TcpServer::kListenQueue);
    } catch (const SocketError& error) {
        if (error.number() == kWsaAddressInUse) fail_address_in_use();
        throw;
    }
    return socket;
}

}  // namespace

class TcpServer::Impl {
public:
    void start() {
        Socket listening = open_listening_socket(default_port.load());
        bound_port.store(listening.local_port());
        auto handler = std::make_shared<const RequestHandler>(request_handler);
        listener = std::make_unique<ListenerThread>(std::move(listening), std::move(handler),
                                                       connections);
        active.store(true);
    }

    void stop() {
        listener.reset();
        bound_port.store(0);
        connections.wake_all();
        wait_for_connections();
        connections.join_finished();
        if (!connections.empty()) throw StopTimeout("Terminate Thread Timeout");
        active.store(false);
    }

    // Waits until every connection thread has ended, however long it takes.
    void stop_for_good() {
        listener.reset();
        connections.wake_all();
        connections.wait_until_empty();
        connections.join_finished();
        active.store(false);
    }

    std::mutex control;  // one start or stop at a time
    RequestHandler request_handler;
    std::atomic<std::uint16_t> default_port{0};
    std::atomic<std::uint16_t> bound_port{0};
    std::atomic<bool> active{false};
    // Declared before the listener, which hands threads to it, so that the
    // listener is gone first.
    ConnectionList connections;
    std::unique_ptr<ListenerThread> listener;

private:
    void wait_for_connections() const {
        constexpr int kChecks = kTerminateWaitTimeMs / kStopCheckIntervalMs;
        if (connections.empty()) return;
        for (int check = 0; check < kChecks; ++check) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kStopCheckIntervalMs));
            if (connections.empty()) return;
        }
    }
};

TcpServer::TcpServer() : impl_(std::make_unique<Impl>()) {}

TcpServer::~TcpServer() {
    std::lock_guard lock(impl_->control);
    if (impl_->active.load()) impl_->stop_for_good();
}

void TcpServer::set_request_handler(RequestHandler handler) {
    std::lock_guard lock(impl_->control);
    impl_->request_handler = std::move(handler);
}

void TcpServer::set_default_port(std::uint16_t port) { impl_->default_port.store(port); }

std::uint16_t TcpServer::default_port() const { return impl_->default_port.load(); }

void TcpServer::set_active(bool active) {
    std::lock_guard lock(impl_->control);
    if (active == impl_->active.load()) return;
    if (active) {
        impl_->start();
    } else {
        impl_->stop();
    }
}

bool TcpServer::active() const { return impl_->active.load(); }

std::uint16_t TcpServer::bound_port() const { return impl_->bound_port.load(); }

std::size_t TcpServer::connection_count() const { return impl_->connections.size(); }

}  // namespace filesend
