#include "service/deadline_thread.h"

#include <algorithm>
#include <utility>

namespace filesend {
namespace {

// A far moment is looked at again after this long, which keeps the wait's
// time within what every clock conversion holds.
constexpr std::chrono::hours kLongestWait{1};

}  // namespace

DeadlineThread::DeadlineThread(std::function<Clock::time_point()> next_due,
                               std::function<void()> work)
    : next_due_(std::move(next_due)),
      work_(std::move(work)),
      thread_([this](const std::stop_token& stop) { run(stop); }) {}

void DeadlineThread::wake() {
    const std::lock_guard lock(mutex_);
    woken_ = true;
    wake_.notify_one();
}

void DeadlineThread::run(const std::stop_token& stop) {
    while (!stop.stop_requested()) {
        // Asked before the wait: a wake meanwhile leaves woken_ set, so it is never lost.
        const Clock::time_point due = std::min(next_due_(), Clock::now() + kLongestWait);
        {
            std::unique_lock lock(mutex_);
            wake_.wait_until(lock, stop, due, [this] { return woken_; });
            woken_ = false;
        }
        if (stop.stop_requested()) return;
        work_();
    }
}

}  // namespace filesend
