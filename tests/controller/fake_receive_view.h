#pragma once
// A receive view that records what the controller shows and asks, answers
// the boxes and the folder dialog from a script, and sends edits and the
// close request back to the controller as a window would; with a runner
// that records what it was asked and a memory kept in the test.

#include <atomic>
#include <cstddef>
#include <deque>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "controller/receive_controller.h"
#include "controller/receive_runner.h"
#include "controller/receive_view.h"

namespace filesend::test_support {

class FakeReceiveView final : public ReceiveView {
public:
    void show_state(const ReceiveWindowState& state) override;
    std::optional<ReceivePart> focused_control() const override { return focused; }
    std::size_t show_box(const ReceiveBox& box) override;
    std::optional<std::string> choose_folder(const std::string& start_folder) override;
    void set_host_text(const std::string& text) override;
    void set_port_text(const std::string& text) override;
    void set_folder_text(const std::string& text) override;
    void set_recent_senders(const std::vector<std::string>& senders) override {
        recent_senders = senders;
    }
    void copy_to_clipboard(const std::string& text) override { clipboard = text; }
    bool show_in_folder(const std::string& file_path) override {
        shown_in_folder = file_path;
        return opens_folders;
    }
    bool is_in_front() const override { return in_front; }
    void notify(const ReceiveNotice& notice) override { notices.push_back(notice); }
    void refresh_after(std::chrono::milliseconds delay) override;
    void close_window() override;

    // The next box is answered with this button (none scripted: its escape button).
    void answer_box(std::size_t button) { box_answers_.push_back(button); }
    void answer_folder_dialog(std::optional<std::string> answer) {
        folder_answers_.push_back(std::move(answer));
    }
    const ReceiveWindowState& shown() const { return states.back(); }

    ReceiveController* controller = nullptr;  // where edits and the close go
    std::vector<ReceiveWindowState> states;
    std::optional<ReceivePart> focused;
    std::vector<ReceiveBox> boxes;
    std::vector<std::string> folder_dialog_starts;
    std::string host_text, port_text, folder_text;
    std::vector<std::string> recent_senders;
    std::string clipboard, shown_in_folder;
    std::vector<ReceiveNotice> notices;
    bool in_front = true;
    bool opens_folders = true;  // false: as a desktop without a file manager
    std::atomic<int> refresh_requests{0};
    std::optional<bool> closed;  // what the close request answered

private:
    std::deque<std::size_t> box_answers_;
    std::deque<std::optional<std::string>> folder_answers_;
};

class FakeReceiveRunner final : public ReceiveRunner {
public:
    void start(const ReceiveRequest& request, ReceiveEvents& events) override;
    void stop() override;
    void join() override { ++joins; }

    // The failure the run ends with when told to stop; none: it goes on.
    std::optional<ReceiveFailure> failure_on_stop;

    std::vector<ReceiveRequest> requests;
    ReceiveEvents* events = nullptr;
    std::atomic<int> stops{0};
    int joins = 0;
};

class FakeReceiveMemory final : public ReceiveMemory {
public:
    std::optional<std::string> folder() const override { return folder_; }
    void remember_folder(const std::string& folder) override { folder_ = folder; }
    std::vector<std::string> senders() const override { return senders_; }
    void remember_senders(const std::vector<std::string>& senders) override { senders_ = senders; }

    std::optional<std::string> folder_;
    std::vector<std::string> senders_;
};

}  // namespace filesend::test_support
