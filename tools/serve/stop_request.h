#pragma once
// The one request to stop the serve program, from a signal or from the
// first END with --once; the main thread waits for it.

#include <condition_variable>
#include <mutex>

namespace filesend {

class StopRequest {
public:
    // Any thread; quick, so it may be called under another lock.
    void request() {
        const std::lock_guard lock(mutex_);
        requested_ = true;
        wake_.notify_all();
    }
    void wait() {
        std::unique_lock lock(mutex_);
        wake_.wait(lock, [this] { return requested_; });
    }

private:
    std::mutex mutex_;
    std::condition_variable wake_;
    bool requested_ = false;
};

}  // namespace filesend
