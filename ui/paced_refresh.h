#pragma once
// Brings the widgets up to date with the service's state at a pace the eye
// can follow. Any thread may ask for a refresh; asking only sets a flag and,
// the first time, posts one call to the window's thread, so a connection
// thread never waits for the window and a transfer at tens of thousands of
// chunks a second costs the event loop a few dozen refreshes a second.

#include <QTimer>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>

namespace filesend {

class PacedRefresh {
public:
    static constexpr std::chrono::milliseconds kInterval{33};

    // Made on the window's thread; refresh runs there.
    explicit PacedRefresh(std::function<void()> refresh);
    PacedRefresh(const PacedRefresh&) = delete;
    PacedRefresh& operator=(const PacedRefresh&) = delete;

    // Any thread: a refresh within the interval, however many requests come.
    void request();
    // Window's thread: at once, so that what a handler did shows as one step.
    void refresh_now();

    std::uint64_t refresh_count() const { return refresh_count_.load(); }

private:
    std::function<void()> refresh_;
    std::atomic<bool> pending_{false};
    std::atomic<std::uint64_t> refresh_count_{0};
    QTimer timer_;
};

}  // namespace filesend
