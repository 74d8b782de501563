#pragma once
// The display operations the window supplies to the transfer core. They are
// called from the window's thread and from connection threads, so every
// implementation is thread-safe, and none may make a connection thread wait
// for the window's thread.

#include <cstdint>
#include <string>
#include <string_view>

namespace filesend {

// The window's four buttons.
enum class Button { Browse, Send, Cancel, Exit };

class TransferDisplay {
public:
    virtual ~TransferDisplay() = default;

    // Texts are UTF-8.
    virtual void set_status_text(std::string_view text) = 0;
    // The range becomes 0..max (max >= 0).
    virtual void set_progress_max(std::int32_t max) = 0;
    // Kept within 0..max: below 0 gives 0, above max gives max.
    virtual void set_progress_position(std::int32_t position) = 0;
    virtual std::int32_t progress_position() const = 0;
    virtual void set_button_enabled(Button button, bool enabled) = 0;
    // Shows the text in the message box and returns when the user closed it.
    // Called on the window's thread only.
    virtual void show_message(std::string_view text) = 0;
};

// What the protocol handler needs of the window besides the display.
class TransferWindow {
public:
    virtual ~TransferWindow() = default;
    // The file-name box's text at this moment (UTF-8 on Linux).
    virtual std::string file_name_text() const = 0;
    // The click of Cancel: runs the Cancel handler whether or not the button
    // is enabled.
    virtual void press_cancel() = 0;
};

}  // namespace filesend
