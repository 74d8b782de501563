#pragma once
// The thread that accepts clients on the listening socket and gives each one
// a connection thread of its own.

#include <atomic>
#include <cstdint>
#include <memory>
#include <stop_token>
#include <string>
#include <thread>

#include "net/connection_list.h"
#include "net/connection_thread.h"
#include "net/ipv4_range.h"
#include "socket/socket.h"

namespace filesend {

class ListenerThread {
public:
    // Starts accepting at once on a socket that already listens. A client
    // the allow list does not let in is closed at once, nothing read from it
    // or sent to it, and counted in `refused`, whose new count the observer
    // (if any) is told.
    ListenerThread(Socket listening, std::shared_ptr<const ConnectionCallbacks> callbacks,
                   ConnectionList& connections, AllowList allowed,
                   std::atomic<std::uint64_t>& refused);
    // Shuts the listening socket down, which ends a blocked accept at once,
    // joins the thread, then closes the socket.
    ~ListenerThread();
    ListenerThread(const ListenerThread&) = delete;
    ListenerThread& operator=(const ListenerThread&) = delete;

    // How long the listener rests after an accept failed for want of
    // descriptors or memory, before it tries again.
    static constexpr int kOutOfResourcesRestMs = 100;

private:
    void run(const std::stop_token& stop);
    // False when the listening socket is gone.
    bool accept_one();
    void serve(Socket client, std::string peer_address);
    void refuse(Socket client);

    // Owned here, not by the thread: the thread only accepts on it, and the
    // descriptor is closed after the join, so an accept can never run on a
    // closed descriptor or on a number reused elsewhere.
    Socket listening_;
    std::shared_ptr<const ConnectionCallbacks> callbacks_;
    ConnectionList& connections_;
    const AllowList allowed_;
    std::atomic<std::uint64_t>& refused_;
    // A plain std::jthread: there is one listener per start, so its default
    // stack costs nothing worth saving, and its stop request is the flag the
    // accept loop checks after the shutdown wakes it.
    std::jthread thread_;
};

}  // namespace filesend
