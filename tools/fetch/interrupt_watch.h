#pragma once
// Ctrl-C (SIGINT) and SIGTERM during a fetch: the handler notes the signal
// and shuts the connection down, which wakes a receive blocked on a silent
// server at once; the fetch then ends in order (the bytes received are
// written, the .part is kept) and exits with 128 + the signal.

namespace filesend {

// Installs the handlers (without SA_RESTART, so that a wait on anything
// else returns EINTR) for the rest of the process.
void install_interrupt_handlers();

// The signal that asked the fetch to stop, 0 while none did.
int interrupting_signal();

// While it lives, a signal also shuts the socket down. A signal that came
// just before is applied at once.
class SocketInterruptWatch {
public:
    explicit SocketInterruptWatch(int socket_fd);
    ~SocketInterruptWatch();
    SocketInterruptWatch(const SocketInterruptWatch&) = delete;
    SocketInterruptWatch& operator=(const SocketInterruptWatch&) = delete;
};

}  // namespace filesend
