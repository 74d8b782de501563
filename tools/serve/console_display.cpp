#include "tools/serve/console_display.h"

#include <algorithm>
#include <cstdio>

namespace filesend {

bool is_position_text(std::string_view text) { return text.starts_with("当前传输位置"); }

void ConsoleDisplay::set_status_text(std::string_view text) {
    const bool position = is_position_text(text);
    const std::lock_guard lock(mutex_);
    // assign() reuses the capacity, so the per-chunk text costs no allocation.
    status_.assign(text);
    ++status_version_;
    if (!position) {
        if (events_.size() == kMaxPendingEvents) events_.pop_front();
        events_.emplace_back(text);
    }
}

void ConsoleDisplay::set_progress_max(std::int32_t max) {
    const std::lock_guard lock(mutex_);
    progress_max_ = std::max<std::int32_t>(max, 0);
    progress_position_ = std::min(progress_position_, progress_max_);
}

void ConsoleDisplay::set_progress_position(std::int32_t position) {
    const std::lock_guard lock(mutex_);
    progress_position_ = std::clamp<std::int32_t>(position, 0, progress_max_);
}

std::int32_t ConsoleDisplay::progress_position() const {
    const std::lock_guard lock(mutex_);
    return progress_position_;
}

void ConsoleDisplay::set_button_enabled(Button button, bool enabled) {
    const std::lock_guard lock(mutex_);
    buttons_[static_cast<int>(button)] = enabled;
}

bool ConsoleDisplay::button_enabled(Button button) const {
    const std::lock_guard lock(mutex_);
    return buttons_[static_cast<int>(button)];
}

void ConsoleDisplay::show_message(std::string_view text) {
    const std::string line(text);
    std::fprintf(stderr, "%s\n", line.c_str());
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
