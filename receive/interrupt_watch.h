#pragma once
// Interrupts of a receive: a front end's signal handler (Ctrl-C, SIGTERM; on
// Windows the console's events) notes the signal here, which shuts the
// watched connection down and so wakes a receive blocked on a silent sender
// at once; the receive then ends in order (the bytes received are written,
// the part is kept). Each platform's file (interrupt_watch_posix.cpp,
// interrupt_watch_windows.cpp) keeps the watched socket where its signal
// handler can reach it and starts the receive's helper threads so that they
// never take a signal.

#include <cstdint>
#include <functional>
#include <thread>

namespace filesend {

// Called from a signal handler (async-signal-safe on POSIX) or a console
// handler: the receive is asked to stop for `signal`.
void note_interrupt(int signal);

// The signal that asked the receive to stop, 0 while none did.
int interrupting_signal();

// While it lives, a noted signal also shuts the socket down. A signal that
// came just before is applied at once.
class SocketInterruptWatch {
public:
    explicit SocketInterruptWatch(std::intptr_t socket_handle);
    ~SocketInterruptWatch();
    SocketInterruptWatch(const SocketInterruptWatch&) = delete;
    SocketInterruptWatch& operator=(const SocketInterruptWatch&) = delete;
};

// A thread of the receive's own that never takes a signal: on POSIX it
// starts with every signal blocked, so that a handler always runs on the
// receiving thread; on Windows the console's handler runs on a thread of
// the system's, and nothing is needed.
std::jthread start_worker_thread(std::function<void()> body);

}  // namespace filesend
