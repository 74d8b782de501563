#include "controller/paced_refresh.h"

#include <utility>

namespace filesend {

PacedRefresh::PacedRefresh(CallAfter call_after, std::function<void()> refresh)
    : call_after_(std::move(call_after)), refresh_(std::move(refresh)) {}

void PacedRefresh::request() {
    if (pending_.exchange(true)) return;
    call_after_(kInterval);
}

void PacedRefresh::refresh_now() {
    // Cleared before the state is read: a change after this point asks again.
    pending_.store(false);
    refresh_();
    refresh_count_.fetch_add(1, std::memory_order_relaxed);
}

}  // namespace filesend
