#pragma once
// The receive window on the Windows API: the host (with the last senders),
// port and folder boxes, Browse, Receive, Cancel and Exit, the received
// file's row (its SHA-256 in a read-only box, copy and folder buttons), the
// progress bar and the status bar with the sender at its right end; the
// taskbar button shows the progress and how the last receive ended. It
// draws what the receive controller tells it and forwards its events
// there; the controller decides what they do.

#include <windows.h>

// After <windows.h>, which it needs.
#include <shellapi.h>

#include <array>
#include <atomic>
#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "controller/receive_controller.h"
#include "controller/receive_layout.h"
#include "controller/receive_view.h"
#include "win32/receive_dialogs.h"
#include "win32/taskbar_progress.h"
#include "win32/window_base.h"
#include "win32/window_procedure.h"

namespace filesend::win32 {

// What the window is made with; each must outlive it.
struct ReceiveWindowParts {
    ReceiveDialogs& dialogs;
    ReceiveRunner& runner;
    ReceiveMemory& memory;
};

class ReceiveWindow final : public WindowBase<ReceivePart, kReceivePartCount>, private ReceiveView {
public:
    // Makes the window at its place, hidden, with the boxes filled from the
    // arguments, else from what was remembered. caption: the application's
    // title, the caption of its boxes; default_folder: UTF-8. Throws when
    // the window or a control cannot be made.
    ReceiveWindow(ReceiveWindowParts parts, std::string caption, std::string default_folder,
                  const ReceiveArguments& arguments);
    ~ReceiveWindow() override;

    // Shows the window and gives the host box the focus.
    void show(int show_command);

    ReceiveController& controller() { return controller_; }
    // The sender at the status bar's right end; empty before a receive.
    std::wstring from_text() const;
    // The whole status line, of which the bar may show the name cut short.
    const std::wstring& status_line() const { return status_line_; }
    // The tooltip over a part: the whole line where the part may show a name
    // cut short; empty for a part without one.
    std::wstring tooltip_text(ReceivePart part) const;

private:
    // ReceiveView
    void show_state(const ReceiveWindowState& state) override;
    std::optional<ReceivePart> focused_control() const override;
    std::size_t show_box(const ReceiveBox& box) override;
    std::optional<std::string> choose_folder(const std::string& start_folder) override;
    void set_host_text(const std::string& text) override;
    void set_port_text(const std::string& text) override;
    void set_folder_text(const std::string& text) override;
    void set_recent_senders(const std::vector<std::string>& senders) override;
    void copy_to_clipboard(const std::string& text) override;
    bool show_in_folder(const std::string& file_path) override;
    bool is_in_front() const override;
    void notify(const ReceiveNotice& notice) override;
    void refresh_after(std::chrono::milliseconds delay) override;
    void close_window() override;

    friend struct WindowMessages;
    void on_command(WORD id, WORD code);
    void on_host_selected();
    bool typing_sender() const;
    void on_files_dropped(HDROP drop);
    void on_min_max_info(MINMAXINFO& info) const;

    void create_window();
    void create_controls();
    void apply_fonts();
    void place_controls();
    void show_status_parts();
    void show_status_line();
    void show_received_line(int room);

    ReceiveWindowParts parts_;
    std::wstring from_text_;
    std::wstring status_line_;
    std::wstring status_name_;  // within status_line_, else empty
    // The saved file's row, whole, and the name within it.
    std::wstring received_line_;
    std::wstring received_name_;
    // Owned by the window, which destroys it with itself.
    HWND tooltips_ = nullptr;
    TaskbarProgress taskbar_;
    // Last: its destructor stops a receive still going and joins its thread
    // while the window it posts refreshes to still exists.
    ReceiveController controller_;
};

}  // namespace filesend::win32
