#include <winsock2.h>

#include "tools/fetch/interrupt_watch.h"
// After the socket headers, which must come before windows.h.
#include <windows.h>

#include <atomic>
#include <mutex>

#include "tools/common/console_events_windows.h"

namespace filesend {
namespace {

std::atomic<int> g_signal{0};
// The handler runs on a thread of its own, so the socket may not be closed
// while it shuts it down: the watch's end waits for the lock.
std::mutex g_watch_mutex;
SOCKET g_watched_socket = INVALID_SOCKET;

// shutdown alone wakes no blocked receive; the receive already blocked is
// cancelled, and one not reached yet finds the socket shut and non-blocking.
void shut_down(SOCKET socket) {
    ::shutdown(socket, SD_BOTH);
    u_long non_blocking = 1;
    ::ioctlsocket(socket, FIONBIO, &non_blocking);
    ::CancelIoEx(reinterpret_cast<HANDLE>(socket), nullptr);
}

BOOL WINAPI on_console_event(DWORD event) {
    g_signal.store(signal_of_console_event(event));
    const std::lock_guard lock(g_watch_mutex);
    if (g_watched_socket != INVALID_SOCKET) shut_down(g_watched_socket);
    // Handled: the fetch ends in order. For a closing console the system
    // ends the process once this returns, so it returns only when the
    // socket is shut.
    return TRUE;
}

}  // namespace

void install_interrupt_handlers() { take_console_events(on_console_event); }

int interrupting_signal() { return g_signal.load(); }

SocketInterruptWatch::SocketInterruptWatch(std::intptr_t socket_handle) {
    const std::lock_guard lock(g_watch_mutex);
    g_watched_socket = static_cast<SOCKET>(socket_handle);
    if (g_signal.load() != 0) shut_down(g_watched_socket);
}

SocketInterruptWatch::~SocketInterruptWatch() {
    const std::lock_guard lock(g_watch_mutex);
    g_watched_socket = INVALID_SOCKET;
}

}  // namespace filesend
