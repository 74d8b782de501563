#pragma once
// What the window's status bar, progress bar, buttons and file-name box show,
// kept apart from the widgets so that connection threads can change it
// without touching a widget or waiting for the window's thread.

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

#include "core/transfer_display.h"

namespace filesend {

struct DisplaySnapshot {
    std::string status_text;
    std::int32_t progress_max = 100;
    std::int32_t progress_position = 0;
    // Indexed by Button: Browse, Send and Exit on, Cancel off (the idle set).
    std::array<bool, 4> button_enabled{true, true, false, true};

    bool enabled(Button button) const { return button_enabled[static_cast<std::size_t>(button)]; }
};

// Every setter returns whether what is shown changed.
class DisplayModel {
public:
    bool set_status_text(std::string_view text);
    bool set_progress_max(std::int32_t max);
    bool set_progress_position(std::int32_t position);
    std::int32_t progress_position() const;
    bool set_button_enabled(Button button, bool enabled);
    DisplaySnapshot snapshot() const;

    // The file-name box's text as the file system takes it.
    void set_file_name(std::string bytes);
    std::string file_name() const;

private:
    mutable std::mutex mutex_;
    DisplaySnapshot shown_;
    std::string file_name_;
};

}  // namespace filesend
