#include <winsock2.h>

#include "receive/interrupt_watch.h"
// After the socket headers, which must come before windows.h.
#include <windows.h>

#include <atomic>
#include <mutex>
#include <utility>

namespace filesend {
namespace {

std::atomic<int> g_signal{0};
// The console's handler runs on a thread of its own, so the socket may not
// be closed while it shuts it down: the watch's end waits for the lock.
std::mutex g_watch_mutex;
SOCKET g_watched_socket = INVALID_SOCKET;

}  // namespace

// shutdown alone wakes no blocked receive; the receive already blocked is
// cancelled, and one not reached yet finds the socket shut and non-blocking.
void shut_down_socket(std::intptr_t socket_handle) {
    const auto socket = static_cast<SOCKET>(socket_handle);
    ::shutdown(socket, SD_BOTH);
    u_long non_blocking = 1;
    ::ioctlsocket(socket, FIONBIO, &non_blocking);
    ::CancelIoEx(reinterpret_cast<HANDLE>(socket), nullptr);
}

void note_interrupt(int signal) {
    g_signal.store(signal);
    const std::lock_guard lock(g_watch_mutex);
    if (g_watched_socket != INVALID_SOCKET) shut_down_socket(g_watched_socket);
}

int interrupting_signal() { return g_signal.load(); }

SocketInterruptWatch::SocketInterruptWatch(std::intptr_t socket_handle) {
    const std::lock_guard lock(g_watch_mutex);
    g_watched_socket = static_cast<SOCKET>(socket_handle);
    if (g_signal.load() != 0) shut_down_socket(socket_handle);
}

SocketInterruptWatch::~SocketInterruptWatch() {
    const std::lock_guard lock(g_watch_mutex);
    g_watched_socket = INVALID_SOCKET;
}

std::jthread start_worker_thread(std::function<void()> body) {
    return std::jthread(std::move(body));
}

}  // namespace filesend
