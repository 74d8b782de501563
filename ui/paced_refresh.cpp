#include "ui/paced_refresh.h"

#include <utility>

namespace filesend {

PacedRefresh::PacedRefresh(std::function<void()> refresh) : refresh_(std::move(refresh)) {
    timer_.setSingleShot(true);
    timer_.setInterval(kInterval);
    QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] { refresh_now(); });
}

void PacedRefresh::request() {
    if (pending_.exchange(true)) return;
    QMetaObject::invokeMethod(
        &timer_,
        [this] {
            if (!timer_.isActive()) timer_.start();
        },
        Qt::QueuedConnection);
}

void PacedRefresh::refresh_now() {
    // Cleared before the state is read: a change after this point asks again.
    pending_.store(false);
    refresh_();
    refresh_count_.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace filesend
