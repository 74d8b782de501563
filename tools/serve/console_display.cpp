#include "tools/serve/console_display.h"

#include <algorithm>
#include <cstdio>

namespace filesend {

bool is_position_text(std::string_view text) { return text.starts_with("当前传输位置"); }

void ConsoleDisplay::on_change(const DisplayState& state) {
    const std::lock_guard lock(mutex_);
    progress_max_ = state.progress_max;
    progress_position_ = state.progress_position;
    if (state.status_text == status_) return;
    // assign() reuses the capacity, so the per-chunk text costs no allocation.
    status_.assign(state.status_text);
    ++status_version_;
    if (!is_position_text(status_)) {
        if (events_.size() == kMaxPendingEvents) events_.pop_front();
        events_.push_back(status_);
    }
}

void ConsoleDisplay::take_snapshot(DisplaySnapshot& snapshot) {
    snapshot.events.clear();
    const std::lock_guard lock(mutex_);
    std::move(events_.begin(), events_.end(), std::back_inserter(snapshot.events));
    events_.clear();
    snapshot.status.assign(status_);
    snapshot.status_version = status_version_;
    snapshot.progress_max = progress_max_;
    snapshot.progress_position = progress_position_;
}

}  // namespace filesend
