#pragma once
// A thread that does one piece of work whenever it is woken or a moment it
// asks for has come, until it is destroyed. The service looks after what
// waits for time with it: an END waiting for receivers that may fall silent,
// a changed file settling before it is offered again.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <stop_token>
#include <thread>

namespace filesend {

class DeadlineThread {
public:
    using Clock = std::chrono::steady_clock;

    // next_due: when the work is next to be done (max() when only a wake
    // asks for it); both run on the thread alone, never at once.
    DeadlineThread(std::function<Clock::time_point()> next_due, std::function<void()> work);
    // Stops and joins the thread.
    ~DeadlineThread() = default;
    DeadlineThread(const DeadlineThread&) = delete;
    DeadlineThread& operator=(const DeadlineThread&) = delete;

    // Any thread: the work is done soon, and the next moment asked again.
    void wake();

private:
    void run(const std::stop_token& stop);

    std::function<Clock::time_point()> next_due_;
    std::function<void()> work_;
    std::mutex mutex_;
    std::condition_variable_any wake_;
    bool woken_ = false;
    std::jthread thread_;  // last: started once the rest is ready
};

}  // namespace filesend
