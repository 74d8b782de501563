#include <signal.h>

#include <atomic>
#include <utility>

#include "receive/interrupt_watch.h"
#include "socket/socket.h"

namespace filesend {
namespace {

// Lock-free atomics are the only state a signal handler may touch.
std::atomic<int> g_signal{0};
std::atomic<int> g_watched_socket{-1};
static_assert(std::atomic<int>::is_always_lock_free);

}  // namespace

void note_interrupt(int signal) {
    g_signal.store(signal);
    Socket::shutdown_both(g_watched_socket.load());
}

int interrupting_signal() { return g_signal.load(); }

SocketInterruptWatch::SocketInterruptWatch(std::intptr_t socket_handle) {
    g_watched_socket.store(static_cast<int>(socket_handle));
    if (g_signal.load() != 0) Socket::shutdown_both(socket_handle);
}

SocketInterruptWatch::~SocketInterruptWatch() { g_watched_socket.store(-1); }

std::jthread start_worker_thread(std::function<void()> body) {
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &previous);
    // A thread inherits the mask of the thread that starts it.
    std::jthread thread(std::move(body));
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return thread;
}

}  // namespace filesend
