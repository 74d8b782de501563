#include "net/listener_thread.h"

#include <chrono>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <utility>

#include "core/errors.h"
#include "socket/socket_error.h"

namespace filesend {
ListenerThread::ListenerThread(Socket listening,
                               std::shared_ptr<const ConnectionCallbacks> callbacks,
                               ConnectionList& connections, AllowList allowed,
                               std::atomic<std::uint64_t>& refused)
    : listening_(std::move(listening)),
      callbacks_(std::move(callbacks)),
      connections_(connections),
      allowed_(std::move(allowed)),
      refused_(refused),
      thread_([this](const std::stop_token& stop) { run(stop); }) {}

ListenerThread::~ListenerThread() {
    thread_.request_stop();
    // The thread blocks in accept without a timeout: nothing wakes it while
    // idle. The shutdown ends that wait at once, and makes an accept that
    // the thread has not reached yet fail at once.
    listening_.shutdown_both();
    thread_.join();
}

void ListenerThread::run(const std::stop_token& stop) {
    while (!stop.stop_requested()) {
        connections_.join_finished();
        if (!accept_one()) return;
    }
}

bool ListenerThread::accept_one() {
    Socket client;
    // Only an observer is told where a client connects from.
    std::string peer_address;
    std::uint32_t peer_ipv4 = 0;
    try {
        client = listening_.accept(callbacks_->observer != nullptr ? &peer_address : nullptr,
                                   allowed_.empty() ? nullptr : &peer_ipv4);
    } catch (const SocketError& error) {
        if (out_of_resources(error)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kOutOfResourcesRestMs));
        }
        return !listening_socket_gone(error);
    }
    if (allows(allowed_, peer_ipv4)) {
        serve(std::move(client), std::move(peer_address));
    } else {
        refuse(std::move(client));
    }
    return true;
}

// Closed on the listener's own thread, before any thread or buffer is
// spent on it; the observer hears a count, so that a flood of attempts is
// never a flood of lines.
void ListenerThread::refuse(Socket client) {
    client.close();
    const std::uint64_t refused = refused_.fetch_add(1) + 1;
    if (callbacks_->observer != nullptr) callbacks_->observer->refused(refused);
}

void ListenerThread::serve(Socket client, std::string peer_address) {
    try {
        client.set_no_delay();
    } catch (const SocketError&) {
        // Only a latency tweak: the client is served without it.
    }
    try {
        connections_.add_and_start(std::make_unique<ConnectionThread>(
            connections_.new_id(), std::move(client), std::move(peer_address), callbacks_));
    } catch (const std::system_error&) {
        // No thread for this client: its socket is closed, the listener goes on.
    } catch (const std::bad_alloc&) {
        // As above.
    }
}

}  // namespace filesend
