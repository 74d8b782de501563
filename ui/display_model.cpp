/*
 * Keeps the displayed values behind one mutex, which every method holds for its whole body.
 * Setters bring a value into range, compare it with the stored one and report a change only if
 * they differ, so a caller can skip needless redraws. Readers get copies.
 */
#include "ui/display_model.h"

#include <algorithm>
#include <utility>

namespace filesend {

bool DisplayModel::set_status_text(std::string_view text) {
    std::lock_guard lock(mutex_);
    if (shown_.status_text == text) return false;
    shown_.status_text.assign(text);
    return true;
}

bool DisplayModel::set_progress_max(std::int32_t max) {
    std::lock_guard lock(mutex_);
    const std::int32_t kept_max = std::max(max, 0);
    // Lowering the maximum pulls the position down with it: at position 80 of 100, a new maximum
    // of 50 gives 50 of 50. A negative maximum becomes 0, and so does the position.
    const std::int32_t kept_position = std::min(shown_.progress_position, kept_max);
    if (kept_max == shown_.progress_max && kept_position == shown_.progress_position) return false;
    shown_.progress_max = kept_max;
    shown_.progress_position = kept_position;
    return true;
}

bool DisplayModel::set_progress_position(std::int32_t position) {
    std::lock_guard lock(mutex_);
    // The maximum is never below 0, which keeps the bounds of clamp in order.
    const std::int32_t kept = std::clamp(position, 0, shown_.progress_max);
    if (kept == shown_.progress_position) return false;
    shown_.progress_position = kept;
    return true;
}

std::int32_t DisplayModel::progress_position() const {
    std::lock_guard lock(mutex_);
    return shown_.progress_position;
}

bool DisplayModel::set_button_enabled(Button button, bool enabled) {
    std::lock_guard lock(mutex_);
    bool& flag = shown_.button_enabled[static_cast<std::size_t>(button)];
    if (flag == enabled) return false;
    flag = enabled;
    return true;
}

DisplaySnapshot DisplayModel::snapshot() const {
    // Copying under the lock gives values that belong together, never a new maximum with an old
    // position.
    std::lock_guard lock(mutex_);
    return shown_;
}

void DisplayModel::set_file_name(std::string bytes) {
    std::lock_guard lock(mutex_);
    file_name_ = std::move(bytes);
}

std::string DisplayModel::file_name() const {
    std::lock_guard lock(mutex_);
    return file_name_;
}

}  // namespace filesend
