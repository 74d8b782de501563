/*
 * Keeps in memory what a transfer shows, so that a test can look at it from another thread. In
 * RecordingDisplay one mutex guards both the current values and the histories, and the getters
 * return copies, which stay valid while recording goes on. FakeWindow guards its name and press
 * count with a mutex of its own and forwards the Cancel click to the Transfer it refers to.
 */
#include "tests/support/recording_display.h"

#include <algorithm>

namespace filesend {
namespace {

// buttons_ has four slots, so the values of Button must stay within 0..3.
std::size_t index_of(Button button) { return static_cast<std::size_t>(button); }

}  // namespace

void RecordingDisplay::set_status_text(std::string_view text) {
    std::lock_guard lock(mutex_);
    status_texts_.emplace_back(text);
}

void RecordingDisplay::set_progress_max(std::int32_t max) {
    std::lock_guard lock(mutex_);
    // A negative maximum becomes 0, which also keeps the bounds of the clamp in
    // set_progress_position in order.
    progress_max_ = std::max(max, 0);
    // A real bar keeps its position inside a shrunken range.
    progress_position_ = std::min(progress_position_, progress_max_);
}

void RecordingDisplay::set_progress_position(std::int32_t position) {
    std::lock_guard lock(mutex_);
    progress_position_ = std::clamp(position, 0, progress_max_);
}

std::int32_t RecordingDisplay::progress_position() const {
    std::lock_guard lock(mutex_);
    return progress_position_;
}

void RecordingDisplay::set_button_enabled(Button button, bool enabled) {
    std::lock_guard lock(mutex_);
    buttons_[index_of(button)] = enabled;
    // Recorded even when the button already had this state.
    button_changes_.emplace_back(button, enabled);
}

void RecordingDisplay::show_message(std::string_view text) {
    std::lock_guard lock(mutex_);
    messages_.emplace_back(text);
}

std::vector<std::string> RecordingDisplay::status_texts() const {
    std::lock_guard lock(mutex_);
    return status_texts_;
}

std::string RecordingDisplay::status_text() const {
    std::lock_guard lock(mutex_);
    return status_texts_.empty() ? std::string() : status_texts_.back();
}

std::int32_t RecordingDisplay::progress_max() const {
    std::lock_guard lock(mutex_);
    return progress_max_;
}

bool RecordingDisplay::button_enabled(Button button) const {
    std::lock_guard lock(mutex_);
    return buttons_[index_of(button)];
}

std::vector<std::pair<Button, bool>> RecordingDisplay::button_changes() const {
    std::lock_guard lock(mutex_);
    return button_changes_;
}

std::vector<std::string> RecordingDisplay::messages() const {
    std::lock_guard lock(mutex_);
    return messages_;
}

// Holds only a reference: the transfer must outlive the window.
FakeWindow::FakeWindow(Transfer& transfer, std::string file_name_text)
    : transfer_(transfer), file_name_text_(std::move(file_name_text)) {}

void FakeWindow::set_file_name_text(std::string text) {
    std::lock_guard lock(mutex_);
    file_name_text_ = std::move(text);
}

std::string FakeWindow::file_name_text() const {
    std::lock_guard lock(mutex_);
    return file_name_text_;
}

void FakeWindow::press_cancel() {
    {
        // The lock ends before cancel runs: the mutex is not recursive, so a cancel that came back
        // to this window for the file name would deadlock.
        std::lock_guard lock(mutex_);
        ++cancel_presses_;
    }
    transfer_.cancel();
}

int FakeWindow::cancel_presses() const {
    std::lock_guard lock(mutex_);
    return cancel_presses_;
}

}  // namespace filesend
