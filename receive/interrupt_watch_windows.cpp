#include <atomic>
#include <mutex>
#include <utility>

#include "receive/interrupt_watch.h"
#include "socket/socket.h"

namespace filesend {
namespace {

std::atomic<int> g_signal{0};
// The console's handler runs on a thread of its own, so the socket may not
// be closed while it shuts it down: the watch's end waits for the lock.
std::mutex g_watch_mutex;
NativeSocket g_watched_socket = -1;

}  // namespace

void note_interrupt(int signal) {
    g_signal.store(signal);
    const std::lock_guard lock(g_watch_mutex);
    Socket::shutdown_both(g_watched_socket);
}

int interrupting_signal() { return g_signal.load(); }

SocketInterruptWatch::SocketInterruptWatch(std::intptr_t socket_handle) {
    const std::lock_guard lock(g_watch_mutex);
    g_watched_socket = socket_handle;
    if (g_signal.load() != 0) Socket::shutdown_both(socket_handle);
}

SocketInterruptWatch::~SocketInterruptWatch() {
    const std::lock_guard lock(g_watch_mutex);
    g_watched_socket = -1;
}

std::jthread start_worker_thread(std::function<void()> body) {
    return std::jthread(std::move(body));
}

}  // namespace filesend
