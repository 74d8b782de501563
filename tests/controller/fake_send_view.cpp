/*
 * Stores what the send controller passes to its view, and answers the file dialog from a queue in
 * the order the answers were scripted. Edits and the close request reach the controller before the
 * call returns, provided one is set. A dialog with no scripted answer fails the test and counts as
 * cancelled.
 */
#include "fake_send_view.h"

#include <gtest/gtest.h>

#include <utility>

namespace filesend::test_support {

void FakeSendView::show_state(const SendWindowState& state) {
    states.push_back(state);
    if (state.focus) focused = state.focus;
}

std::optional<std::string> FakeSendView::choose_file(const std::string& start_path) {
    file_dialog_start_paths.push_back(start_path);
    if (file_dialog_answers_.empty()) {
        ADD_FAILURE() << "the file dialog opened with no answer scripted";
        return std::nullopt;
    }
    std::optional<std::string> answer = std::move(file_dialog_answers_.front());
    file_dialog_answers_.pop_front();
    return answer;
}

void FakeSendView::set_file_name_text(const std::string& text) {
    file_name_text = text;
    if (controller != nullptr) controller->on_file_name_edited(text);
}

void FakeSendView::refresh_after(std::chrono::milliseconds delay) {
    // The delay is stored before the count goes up, so a thread that sees the new count reads this
    // request's delay or a later one's.
    last_refresh_delay_ms.store(delay.count());
    ++refresh_requests;
}

void FakeSendView::close_window() {
    if (controller != nullptr) closed = controller->on_close_requested();
}

void FakeSendView::answer_file_dialog(std::optional<std::string> answer) {
    file_dialog_answers_.push_back(std::move(answer));
}

}  // namespace filesend::test_support
