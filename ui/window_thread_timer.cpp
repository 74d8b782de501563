/*
 * Funnels requests from several threads into one timer. Its state is checked and changed only in
 * the timer's thread, so no lock is needed.
 */
#include "ui/window_thread_timer.h"

#include <utility>

namespace filesend {

WindowThreadTimer::WindowThreadTimer(std::function<void()> due) : due_(std::move(due)) {
    timer_.setSingleShot(true);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { due_(); });
}

void WindowThreadTimer::call_after(std::chrono::milliseconds delay) {
    QMetaObject::invokeMethod(
        &timer_,
        [this, delay] {
            // A request for 5 ms does not shorten a wait already running.
            if (!timer_.isActive()) timer_.start(delay);
        },
        Qt::QueuedConnection);
}

}  // namespace filesend
