#pragma once
// Test twins of the window: a display that records everything the transfer
// core shows, and a window whose Cancel click runs the transfer's Cancel.

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "core/transfer.h"
#include "core/transfer_display.h"

namespace filesend {

// Thread-safe. Starts as the window does: empty status, range 0..100 at 0,
// cancel_button_ disabled and the other three enabled.
class RecordingDisplay : public TransferDisplay {
public:
    void set_status_text(std::string_view text) override;
    void set_progress_max(std::int32_t max) override;
    void set_progress_position(std::int32_t position) override;
    std::int32_t progress_position() const override;
    void set_button_enabled(Button button, bool enabled) override;
    // Records the text and returns at once, as if the user pressed OK.
    void show_message(std::string_view text) override;

    // Every status text set so far, in order.
    std::vector<std::string> status_texts() const;
    // The status bar's text now ("" before any).
    std::string status_text() const;
    std::int32_t progress_max() const;
    bool button_enabled(Button button) const;
    // Every button change in order, to check the order of the button sets.
    std::vector<std::pair<Button, bool>> button_changes() const;
    std::vector<std::string> messages() const;

private:
    mutable std::mutex mutex_;
    std::vector<std::string> status_texts_;
    std::int32_t progress_max_ = 100;
    std::int32_t progress_position_ = 0;
    std::array<bool, 4> buttons_{true, true, false, true};
    std::vector<std::pair<Button, bool>> button_changes_;
    std::vector<std::string> messages_;
};

// Thread-safe. The file-name box's text is settable; the Cancel click runs
// Transfer::cancel whether or not cancel_button_ is enabled.
class FakeWindow : public TransferWindow {
public:
    explicit FakeWindow(Transfer& transfer, std::string file_name_text = {});

    void set_file_name_text(std::string text);
    std::string file_name_text() const override;
    void press_cancel() override;
    int cancel_presses() const;

private:
    Transfer& transfer_;
    mutable std::mutex mutex_;
    std::string file_name_text_;
    int cancel_presses_ = 0;
};

}  // namespace filesend
