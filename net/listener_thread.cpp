#include "net/listener_thread.h"

#include <cerrno>
#include <chrono>
#include <new>
#include <system_error>
#include <thread>
#include <utility>

#include "core/errors.h"
#include "net/socket_error.h"

namespace filesend {
namespace {

// Accept failures that mean the listening socket itself was shut down or
// closed; any other failure concerns one client only.
bool listening_socket_gone(int number) {
    return number == kWsaNotSocket || number == socket_error_info(EBADF).number ||
           number == socket_error_info(EINVAL).number;
}

// Accept failures for want of descriptors or memory: the pending client stays
// queued and the socket stays readable, so trying again at once would spin.
bool out_of_resources(int number) {
    for (int errno_value : {EMFILE, ENFILE, ENOBUFS, ENOMEM}) {
        if (number == socket_error_info(errno_value).number) return true;
    }
    return false;
}

}  // namespace

ListenerThread::ListenerThread(Socket listening,
                                     std::shared_ptr<const ConnectionThread::RequestHandler> request_handler,
                                     ConnectionList& connections)
    : listening_(std::move(listening)),
      request_handler_(std::move(request_handler)),
      connections_(connections),
      thread_([this](const std::stop_token& stop) { run(stop); }) {}

ListenerThread::~ListenerThread() {
    thread_.request_stop();
    // Wakes a wait or accept in progress at once instead of at the end of
    // its 100 ms.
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
    try {
        if (!listening_.wait_readable(kAcceptWaitMs)) return true;
        client = listening_.accept();
    } catch (const SocketError& error) {
        if (out_of_resources(error.number())) {
            std::this_thread::sleep_for(std::chrono::milliseconds(kAcceptWaitMs));
        }
        return !listening_socket_gone(error.number());
    }
    serve(std::move(client));
    return true;
}

void ListenerThread::serve(Socket client) {
    try {
        client.set_no_delay();
    } catch (const SocketError&) {
        // Only a latency tweak: the client is served without it.
    }
    try {
        connections_.add_and_start(
            std::make_unique<ConnectionThread>(std::move(client), request_handler_, connections_));
    } catch (const std::system_error&) {
        // No thread for this client: its socket is closed, the listener goes on.
    } catch (const std::bad_alloc&) {
        // As above.
    }
}

}  // namespace filesend
