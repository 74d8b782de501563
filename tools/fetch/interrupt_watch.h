#pragma once
// Ctrl-C (SIGINT) and SIGTERM during a fetch, or on Windows Ctrl-C and
// Ctrl-Break (taken as SIGINT) and the console's close (as SIGTERM): the
// handler notes the signal and shuts the connection down, which wakes a
// receive blocked on a silent server at once; the fetch then ends in order
// (the bytes received are written, the .part is kept) and exits with 128 +
// the signal. Each platform's file (interrupt_watch_posix.cpp,
// interrupt_watch_windows.cpp) installs its handlers.

#include <cstdint>

namespace filesend {

// Installs the handlers for the rest of the process (on POSIX without
// SA_RESTART, so that a wait on anything else returns EINTR).
void install_interrupt_handlers();

// The signal that asked the fetch to stop, 0 while none did.
int interrupting_signal();

// While it lives, a signal also shuts the socket down. A signal that came
// just before is applied at once.
class SocketInterruptWatch {
public:
    // The socket's system handle (a descriptor, or a SOCKET on Windows).
    explicit SocketInterruptWatch(std::intptr_t socket_handle);
    ~SocketInterruptWatch();
    SocketInterruptWatch(const SocketInterruptWatch&) = delete;
    SocketInterruptWatch& operator=(const SocketInterruptWatch&) = delete;
};

}  // namespace filesend
