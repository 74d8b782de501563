#pragma once
// A view that records what the controller shows and asks, answers the file
// dialog from a script, and sends edits and the close request back to the
// controller as a window would.

#include <atomic>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "controller/send_controller.h"
#include "controller/send_view.h"

namespace filesend::test_support {

class FakeSendView final : public SendView {
public:
    void show_state(const SendWindowState& state) override;
    void show_where_to_connect(const WhereToConnect& where) override { this->where = where; }
    std::optional<SendPart> focused_control() const override { return focused; }
    void show_box(const SendBox& box) override { boxes.push_back(box); }
    std::optional<std::string> choose_file(const std::string& start_path) override;
    void set_file_name_text(const std::string& text) override;
    void refresh_after(std::chrono::milliseconds delay) override;
    void close_window() override;

    // The next choose_file returns this (nothing: the user cancelled).
    void answer_file_dialog(std::optional<std::string> answer);

    SendController* controller = nullptr;  // where edits and the close go
    std::vector<SendWindowState> states;
    std::optional<SendPart> focused;  // moved as the states say
    WhereToConnect where;
    std::vector<SendBox> boxes;
    std::string file_name_text;
    std::vector<std::string> file_dialog_start_paths;
    std::atomic<int> refresh_requests{0};
    std::atomic<long long> last_refresh_delay_ms{0};
    bool closed = false;

private:
    std::deque<std::optional<std::string>> file_dialog_answers_;
};

}  // namespace filesend::test_support
