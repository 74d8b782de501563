/*
 * Carries a stop signal to the fetch through two atomics: the handler notes the signal, then shuts
 * down the watched socket, if there is one.
 */
#include <signal.h>
#include <sys/socket.h>

#include <atomic>

#include "tools/fetch/interrupt_watch.h"

namespace filesend {
namespace {

// Lock-free atomics are the only state a signal handler may touch.
std::atomic<int> g_signal{0};
std::atomic<int> g_watched_socket{-1};
static_assert(std::atomic<int>::is_always_lock_free);

extern "C" void on_interrupt(int signal) {
    g_signal.store(signal);
    const int fd = g_watched_socket.load();
    if (fd >= 0) ::shutdown(fd, SHUT_RDWR);
}

}  // namespace

void install_interrupt_handlers() {
    struct sigaction action {};
    action.sa_handler = on_interrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

int interrupting_signal() { return g_signal.load(); }

SocketInterruptWatch::SocketInterruptWatch(std::intptr_t socket_handle) {
    const int socket_fd = static_cast<int>(socket_handle);
    // Stored before g_signal is checked: a signal arriving between the two finds the socket in the
    // handler, and an earlier one is caught by the check, so neither is missed.
    g_watched_socket.store(socket_fd);
    if (g_signal.load() != 0) ::shutdown(socket_fd, SHUT_RDWR);
}

SocketInterruptWatch::~SocketInterruptWatch() { g_watched_socket.store(-1); }

}  // namespace filesend
