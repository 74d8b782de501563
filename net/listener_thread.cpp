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
                               ConnectionList& connections)
    : listening_(std::move(listening)),
      callbacks_(std::move(callbacks)),
      connections_(connections),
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
    try {
        client = listening_.accept(callbacks_->observer != nullptr ? &peer_address : nullptr);
    } catch (const SocketError& error) {
        if (out_of_resources(error)) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kOutOfResourcesRestMs));
        }
        return !listening_socket_gone(error);
    }
    serve(std::move(client), std::move(peer_address));
    return true;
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
