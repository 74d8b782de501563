/*
 * Stores what the receive controller passes to its view and runner, and hands out scripted answers
 * first in, first out. The text setters and close_window call the controller back before they
 * return, so its handlers run nested inside its own call. With no controller set they skip the
 * callback. The runner does no work: start keeps the address of the events, through which a test
 * then plays the run.
 */
#include "fake_receive_view.h"

#include <gtest/gtest.h>

#include <utility>

namespace filesend::test_support {

void FakeReceiveView::show_state(const ReceiveWindowState& state) {
    states.push_back(state);
    // A state that names no focus leaves it where it was.
    if (state.focus) focused = state.focus;
}

std::size_t FakeReceiveView::show_box(const ReceiveBox& box) {
    boxes.push_back(box);
    if (box_answers_.empty()) return box.escape_button;
    const std::size_t button = box_answers_.front();
    box_answers_.pop_front();
    return button;
}

std::optional<std::string> FakeReceiveView::choose_folder(const std::string& start_folder) {
    folder_dialog_starts.push_back(start_folder);
    if (folder_answers_.empty()) {
        // A missing answer fails the test, unlike a box without one, and then counts as a
        // cancelled dialog.
        ADD_FAILURE() << "the folder dialog opened with no answer scripted";
        return std::nullopt;
    }
    std::optional<std::string> answer = std::move(folder_answers_.front());
    folder_answers_.pop_front();
    return answer;
}

void FakeReceiveView::set_host_text(const std::string& text) {
    host_text = text;
    if (controller != nullptr) controller->on_host_edited(text);
}

void FakeReceiveView::set_port_text(const std::string& text) {
    port_text = text;
    if (controller != nullptr) controller->on_port_edited(text);
}

void FakeReceiveView::set_folder_text(const std::string& text) {
    folder_text = text;
    if (controller != nullptr) controller->on_folder_edited(text);
}

void FakeReceiveView::refresh_after(std::chrono::milliseconds) { ++refresh_requests; }

void FakeReceiveView::close_window() {
    if (controller != nullptr) closed = controller->on_close_requested();
}

void FakeReceiveRunner::start(const ReceiveRequest& request, ReceiveEvents& started) {
    requests.push_back(request);
    events = &started;
}

void FakeReceiveRunner::stop() {
    ++stops;
    // The failure is reported from inside stop, on the caller's thread, and then cleared, so a
    // second stop reports nothing.
    if (events != nullptr && failure_on_stop) {
        events->on_failed(*failure_on_stop);
        failure_on_stop.reset();
    }
}

}  // namespace filesend::test_support
