#pragma once
// Brings the window up to date with the service's state at a pace the eye
// can follow. Any thread may ask for a refresh; asking only sets a flag and,
// the first time, asks the view for one call on the window's thread after
// the interval, so a connection thread never waits for the window and a
// transfer at tens of thousands of chunks a second costs the window's thread
// at most one refresh an interval. The refresh reads the state when it runs,
// so the last one always shows the latest.

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>

namespace filesend {

class PacedRefresh {
public:
    static constexpr std::chrono::milliseconds kInterval{33};

    // Any thread, never waiting for the window's thread: refresh_now is to
    // run on the window's thread once the delay has passed. A call while an
    // earlier one is still to come may be merged into it.
    using CallAfter = std::function<void(std::chrono::milliseconds delay)>;

    // refresh runs on the window's thread.
    PacedRefresh(CallAfter call_after, std::function<void()> refresh);
    PacedRefresh(const PacedRefresh&) = delete;
    PacedRefresh& operator=(const PacedRefresh&) = delete;

    // Any thread: a refresh within the interval, however many requests come.
    void request();
    // Window's thread: at once, so that what a handler did shows as one step;
    // also what the call asked for by request runs.
    void refresh_now();

    std::uint64_t refresh_count() const { return refresh_count_.load(); }

private:
    CallAfter call_after_;
    std::function<void()> refresh_;
    std::atomic<bool> pending_{false};
    std::atomic<std::uint64_t> refresh_count_{0};
};

}  // namespace filesend
