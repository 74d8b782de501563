#pragma once
// The requests to stop a terminal program, alike on every platform: SIGINT
// and SIGTERM on POSIX; Ctrl-C, Ctrl-Break and closing the console on
// Windows. They reach the program on a thread that never prints, so that a
// stop works however long the output takes; a change of the terminal's size
// is told the same way where the system tells it (POSIX).

#include <functional>
#include <memory>

namespace filesend {

class StopSignals {
public:
    // Gets the signal number a stop stands for, which the exit code of an
    // interrupted program tells (128 + it): on Windows SIGINT for Ctrl-C and
    // Ctrl-Break, SIGTERM for closing the console.
    using OnStop = std::function<void(int signal)>;

    // Keeps the signals from every thread but the listener's. Call it before
    // any other thread starts, so that every thread inherits the mask.
    static void block_in_every_thread();

    // Throws std::system_error when the listener cannot be made.
    StopSignals(OnStop on_stop, std::function<void()> on_resize);
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    struct Listener;
    std::unique_ptr<Listener> listener_;
};

}  // namespace filesend
