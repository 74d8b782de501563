#pragma once
// The send window on the Windows API: the file-name and port boxes, Browse,
// Send, Cancel and Exit, the progress bar and the status bar. It draws what
// the send controller tells it and forwards its events there; the controller
// decides what they do.

#include <windows.h>

// After <windows.h>, which it needs.
#include <commctrl.h>
#include <shellapi.h>

#include <array>
#include <atomic>
#include <chrono>
#include <optional>
#include <string>

#include "controller/send_controller.h"
#include "controller/send_layout.h"
#include "controller/send_view.h"
#include "win32/window_base.h"
#include "win32/window_dialogs.h"
#include "win32/window_procedure.h"

namespace filesend::win32 {

// The tool of the tip over where receivers connect, on the status bar.
TTTOOLINFOW where_tool(HWND status_bar);

class SendWindow final : public WindowBase<SendPart, kSendPartCount>, private SendView {
public:
    // Makes the window at its place, hidden; caption: the application title,
    // the caption of its boxes. The dialogs must outlive the window. Throws
    // when the window or a control cannot be made.
    SendWindow(WindowDialogs& dialogs, std::string caption);
    ~SendWindow() override;

    // Shows the window and gives Browse the focus.
    void show(int show_command);

    SendController& controller() { return controller_; }
    // What the status bar's second part shows: where receivers connect and
    // how many are connected (empty while nothing listens).
    std::wstring where_text() const;
    // The tip over the status bar's second part: every address:port a
    // receiver may use, one a line; empty while nothing listens.
    std::wstring where_tip_text() const;

private:
    // SendView
    void show_state(const SendWindowState& state) override;
    void show_where_to_connect(const WhereToConnect& where) override;
    std::optional<SendPart> focused_control() const override;
    void show_box(const SendBox& box) override;
    std::optional<std::string> choose_file(const std::string& start_path) override;
    void set_file_name_text(const std::string& text) override;
    void refresh_after(std::chrono::milliseconds delay) override;
    void close_window() override;

    friend struct WindowMessages;
    void on_command(WORD id, WORD code);
    void on_files_dropped(HDROP drop);
    void on_min_max_info(MINMAXINFO& info) const;

    void create_window();
    void create_controls();
    void apply_fonts();
    void place_controls();
    void show_status_parts();
    void show_where_tip(const RECT& part);

    WindowDialogs& dialogs_;
    HWND where_tip_ = nullptr;  // owned by the window, destroyed with it
    std::wstring where_text_;
    std::wstring every_address_;
    std::wstring receivers_text_;
    // Last: its destructor stops the service and joins its threads while the
    // window they post refreshes to still exists.
    SendController controller_;
};

}  // namespace filesend::win32
