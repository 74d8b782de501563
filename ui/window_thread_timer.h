#pragma once
// The Qt window's half of a paced refresh: a call on the window's thread
// after a delay, asked for from any thread. Asking posts a queued call that
// starts a single-shot timer unless it is running already, so the asking
// thread never waits for the window's thread.

#include <QTimer>
#include <chrono>
#include <functional>

namespace filesend {

class WindowThreadTimer {
public:
    // Made on the window's thread; due runs there.
    explicit WindowThreadTimer(std::function<void()> due);
    WindowThreadTimer(const WindowThreadTimer&) = delete;
    WindowThreadTimer& operator=(const WindowThreadTimer&) = delete;

    // Any thread: due runs once the delay has passed, or with the call
    // already to come.
    void call_after(std::chrono::milliseconds delay);

private:
    std::function<void()> due_;
    QTimer timer_;
};

}  // namespace filesend
