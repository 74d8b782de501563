#pragma once
// Takes the serve program's signals on a thread of its own that never
// prints: Ctrl-C and SIGTERM then stop the program however long the output
// takes, and a change of the terminal's size is drawn again.

#include <signal.h>

#include <atomic>
#include <functional>
#include <thread>

namespace filesend {

class SignalThread {
public:
    // Blocks the signals the thread takes in the calling thread. Call it
    // before any other thread starts, so that every thread inherits the mask
    // and the signals wait for this one.
    static void block_signals();

    // Throws std::system_error when the thread cannot be made.
    SignalThread(std::function<void()> on_stop, std::function<void()> on_resize);
    ~SignalThread();
    SignalThread(const SignalThread&) = delete;
    SignalThread& operator=(const SignalThread&) = delete;

private:
    void run();

    std::function<void()> on_stop_;
    std::function<void()> on_resize_;
    std::atomic<bool> closing_{false};
    std::thread thread_;  // last: started once the rest is ready
};

}  // namespace filesend
