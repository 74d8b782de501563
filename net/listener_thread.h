#pragma once
// The thread that accepts clients on the listening socket and gives each one
// a connection thread of its own.

#include <memory>
#include <stop_token>
#include <string>
#include <thread>

#include "net/connection_list.h"
#include "net/connection_thread.h"
#include "net/socket.h"

namespace filesend {

class ListenerThread {
public:
    // Starts accepting at once on a socket that already listens.
    ListenerThread(Socket listening, std::shared_ptr<const ConnectionCallbacks> callbacks,
                   ConnectionList& connections);
    // Stops and joins the thread, then closes the listening socket.
    ~ListenerThread();
    ListenerThread(const ListenerThread&) = delete;
    ListenerThread& operator=(const ListenerThread&) = delete;

    // How long one wait for a client lasts before the stop request is checked.
    static constexpr int kAcceptWaitMs = 100;

private:
    void run(const std::stop_token& stop);
    // False when the listening socket is gone.
    bool accept_one();
    void serve(Socket client, std::string peer_address);

    Socket listening_;
    std::shared_ptr<const ConnectionCallbacks> callbacks_;
    ConnectionList& connections_;
    std::jthread thread_;
};

}  // namespace filesend
