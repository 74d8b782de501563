#pragma once
// What the send controller asks of the send window: the Qt window and the
// Win32 window each implement it by drawing their controls. A view forwards its
// events (clicks, edits, drops, the close request) to the controller and
// decides nothing itself. Texts are UTF-8.

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "controller/send_states.h"
#include "controller/where_to_connect.h"

namespace filesend {

// The controls as one refresh shows them.
struct SendWindowState {
    std::string status_text{};
    // The bar's range is 0..progress_max, never empty: an empty file draws an
    // empty bar rather than a busy one.
    std::int32_t progress_max = 100;
    std::int32_t progress_position = 0;
    SendEnabled enabled;
    // Where the focus goes, given before any button is disabled so that the
    // focus never lands nowhere; nothing: it stays where it is.
    std::optional<SendPart> focus{};
    // "2 ↓" while receivers are connected ("1 ↓ 仍在接收" while an END waits
    // for the receivers still receiving), then "refused 3 receivers not on
    // the allow list" once any were; else empty.
    std::string receivers_text{};

    bool operator==(const SendWindowState&) const = default;
};

// A modal box. The window never asks a question: every box has one OK
// button, which Enter and Esc also press.
struct SendBox {
    enum class Icon { none, error };
    enum class Buttons { ok };

    Icon icon = Icon::none;
    std::string caption{};
    std::string text{};
    Buttons buttons = Buttons::ok;

    bool operator==(const SendBox&) const = default;
};

class SendView {
public:
    virtual ~SendView() = default;

    // Window's thread, as every call but refresh_after.
    virtual void show_state(const SendWindowState& state) = 0;
    // An empty address hides the field.
    virtual void show_where_to_connect(const WhereToConnect& where) = 0;
    // The control that has the keyboard focus within the window, if one has.
    virtual std::optional<SendPart> focused_control() const = 0;

    // Shows the box and returns once the user has closed it.
    virtual void show_box(const SendBox& box) = 0;
    // The open-file dialog: every file listed, one file, a name that does
    // not exist accepted as typed. Opens on start_path (folder and name)
    // unless it is empty. Returns the chosen path, or nothing when cancelled.
    virtual std::optional<std::string> choose_file(const std::string& start_path) = 0;
    // Puts the text into the file-name box; the box reports the edit back.
    virtual void set_file_name_text(const std::string& text) = 0;

    // Any thread, and never waiting for the window's thread: the controller's
    // refresh_now is to be called on the window's thread once the delay has
    // passed. A call while one is still to come may be merged into it.
    virtual void refresh_after(std::chrono::milliseconds delay) = 0;
    // Closes the window as its close box would: the close request comes back.
    virtual void close_window() = 0;
};

}  // namespace filesend
