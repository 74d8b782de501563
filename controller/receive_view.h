#pragma once
// What the receive controller asks of the receive window: the Qt window (and
// later the Win32 one) implements it by drawing its controls. The view
// forwards its events (clicks, edits, drops, the close request) to the
// controller and decides nothing itself. Texts are UTF-8.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "controller/receive_layout.h"

namespace filesend {

// Which controls take input; the text boxes follow edits.
struct ReceiveEnabled {
    bool edits = true;  // the host, port and folder boxes
    bool browse = true;
    bool receive = true;
    bool cancel = false;
    bool exit = true;
    bool copy = false;         // the digest's copy button
    bool open_folder = false;  // opens the saved file's folder

    bool operator==(const ReceiveEnabled&) const = default;
};

// The received file as the window shows it once it is whole.
struct ReceivedFileView {
    std::string summary{};  // "已保存 報告.bin，300000000 字节（286.1 MiB）"
    // The saved name inside summary: a row too narrow for the whole summary
    // cuts this name in its middle and keeps the rest whole.
    std::string summary_name{};
    std::string sha256_hex{};

    bool operator==(const ReceivedFileView&) const = default;
};

enum class ReceiveStage {
    ready,      // nothing received yet, or the last receive failed or stopped
    receiving,  // from Receive until the run has ended, questions included
    stopping,   // Cancel pressed: until the run has ended
    done,       // the last receive gave a whole file
};

// How the last receive ended; none before the first has.
enum class ReceiveEnding { none, whole, stopped, failed };

// The controls as one refresh shows them.
struct ReceiveWindowState {
    std::string title{};  // the percent done leads it while receiving
    std::string status_text{};
    // The file's name where it leads status_text (while bytes arrive), else
    // empty: a status bar too narrow for the whole line cuts this name in
    // its middle and keeps the numbers after it whole.
    std::string status_name{};
    std::string from_text{};  // the sender's "address:port" at the status bar's right end
    // The bar's range is 0..progress_max, never empty.
    std::int32_t progress_max = 100;
    std::int32_t progress_position = 0;
    ReceiveEnabled enabled;
    // Where the focus goes, given before any control is disabled; nothing: it
    // stays where it is.
    std::optional<ReceivePart> focus{};
    ReceivedFileView received{};  // empty until a file is whole
    // Where the receive stands, as a type (the status text says it in
    // words): what the desktop shows of it beside the window, such as the
    // progress on the taskbar button.
    ReceiveStage stage = ReceiveStage::ready;
    ReceiveEnding last_ending = ReceiveEnding::none;

    bool operator==(const ReceiveWindowState&) const = default;
};

// A modal box: the text and one button per choice; the view returns the
// index of the button pressed. Enter presses the default button, Esc and the
// box's close button the escape button.
struct ReceiveBox {
    enum class Icon { information, question, warning, error };

    Icon icon = Icon::information;
    std::string caption{};
    std::string text{};
    // What the text leaves out for the user who wants it: the system's own
    // error text, protocol detail, the library's message. Shown folded away
    // beneath the text; empty when there is none.
    std::string details{};
    std::vector<std::string> buttons{};  // never empty
    std::size_t default_button = 0;
    std::size_t escape_button = 0;

    bool operator==(const ReceiveBox&) const = default;
};

// What the desktop is told when a receive ends while the window is behind.
struct ReceiveNotice {
    std::string summary{};
    std::string body{};

    bool operator==(const ReceiveNotice&) const = default;
};

class ReceiveView {
public:
    virtual ~ReceiveView() = default;

    // Window's thread, as every call but refresh_after.
    virtual void show_state(const ReceiveWindowState& state) = 0;
    virtual std::optional<ReceivePart> focused_control() const = 0;
    // Shows the box; returns the index of the button pressed once it closed.
    virtual std::size_t show_box(const ReceiveBox& box) = 0;
    // The system's folder dialog, opened on start_folder. Nothing: cancelled.
    virtual std::optional<std::string> choose_folder(const std::string& start_folder) = 0;

    // Put the text into the box; an edit box reports the change back.
    virtual void set_host_text(const std::string& text) = 0;
    virtual void set_port_text(const std::string& text) = 0;
    virtual void set_folder_text(const std::string& text) = 0;
    // The host box's drop-down, most recent first.
    virtual void set_recent_senders(const std::vector<std::string>& senders) = 0;

    virtual void copy_to_clipboard(const std::string& text) = 0;
    // Opens the file's folder with the file selected where the desktop can,
    // else the folder. Returns false when nothing could open it.
    virtual bool show_in_folder(const std::string& file_path) = 0;
    // Whether the window is the one the user works in.
    virtual bool is_in_front() const = 0;
    // Tells the desktop (a notification, else a request for attention).
    virtual void notify(const ReceiveNotice& notice) = 0;

    // Any thread, never waiting for the window's thread: the controller's
    // refresh_now is to be called on the window's thread once the delay has
    // passed. A call while one is still to come may be merged into it.
    virtual void refresh_after(std::chrono::milliseconds delay) = 0;
    // Closes the window as its close box would: the close request comes back.
    virtual void close_window() = 0;
};

// What the window remembers between runs (the Qt window: QSettings).
class ReceiveMemory {
public:
    virtual ~ReceiveMemory() = default;
    virtual std::optional<std::string> folder() const = 0;
    virtual void remember_folder(const std::string& folder) = 0;
    virtual std::vector<std::string> senders() const = 0;
    virtual void remember_senders(const std::vector<std::string>& senders) = 0;
};

}  // namespace filesend
