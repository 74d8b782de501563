#pragma once
// The application's one window on the Windows API: the file-name and port
// boxes, Browse, Send, Cancel and Exit, the progress bar and the status bar.
// It draws what the window controller tells it and forwards its events
// there; the controller decides what they do.

#include <windows.h>

// After <windows.h>, which it needs.
#include <commctrl.h>
#include <shellapi.h>

#include <array>
#include <atomic>
#include <chrono>
#include <optional>
#include <string>

#include "controller/window_controller.h"
#include "controller/window_layout.h"
#include "controller/window_view.h"
#include "win32/window_controls.h"
#include "win32/window_dialogs.h"
#include "win32/window_procedure.h"

namespace filesend::win32 {

// The tool of the tip over where receivers connect, on the status bar.
TTTOOLINFOW where_tool(HWND status_bar);

class ServerWindow final : private WindowView {
public:
    // The message a connection thread's refresh request becomes; wParam holds
    // the delay in milliseconds.
    static constexpr UINT kRefreshMessage = WM_APP + 1;

    // Makes the window at its place, hidden; caption: the application title,
    // the caption of its boxes. The dialogs must outlive the window. Throws
    // when the window or a control cannot be made.
    ServerWindow(WindowDialogs& dialogs, std::string caption);
    ~ServerWindow() override;
    ServerWindow(const ServerWindow&) = delete;
    ServerWindow& operator=(const ServerWindow&) = delete;

    // Shows the window and gives Browse the focus.
    void show(int show_command);

    HWND handle() const { return window_.load(); }
    HWND control(Part part) const { return controls_[static_cast<std::size_t>(part)]; }
    WindowController& controller() { return controller_; }
    // The pixels per inch the window is laid out for.
    unsigned dpi() const { return dpi_; }
    // What the status bar's parts show: the status text; where receivers
    // connect and how many are connected (empty while nothing listens).
    std::wstring status_text() const;
    std::wstring where_text() const;
    // The tip over the status bar's second part: every address:port a
    // receiver may use, one a line; empty while nothing listens.
    std::wstring where_tip_text() const;
    // Whether the window has been destroyed (closed).
    bool closed() const { return window_.load() == nullptr; }

private:
    // WindowView
    void show_state(const WindowState& state) override;
    void show_where_to_connect(const WhereToConnect& where) override;
    std::optional<Control> focused_control() const override;
    void show_box(const Box& box) override;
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
    HWND control_of(Control control) const;

    WindowDialogs& dialogs_;
    // Cleared when the window is destroyed; read by connection threads.
    std::atomic<HWND> window_{nullptr};
    unsigned dpi_ = kDesignDpi;
    std::array<HWND, kPartCount> controls_{};
    ControlFonts fonts_;
    HWND where_tip_ = nullptr;  // owned by the window, destroyed with it
    std::wstring where_text_;
    std::wstring every_address_;
    std::wstring receivers_text_;
    std::int32_t progress_max_ = -1;  // as last set on the bar
    // Set while a refresh message is queued, so that at most one is.
    std::atomic<bool> refresh_posted_{false};
    // Last: its destructor stops the service and joins its threads while the
    // window they post refreshes to still exists.
    WindowController controller_;
};

}  // namespace filesend::win32
