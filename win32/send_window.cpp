/*
 * Turns the send window's Windows messages into controller calls and the controller's view calls
 * into changes on the controls. Clicks, edits and drops go in through on_command and
 * on_files_dropped, with text converted to UTF-8; state comes back through show_state and
 * show_where_to_connect. Those two share where_text_, receivers_text_ and every_address_, from
 * which show_status_parts composes the status bar's second part and its tip. The window and its
 * controls have to exist before the controller first draws on them.
 */
#include "win32/send_window.h"

#include <commctrl.h>
#include <shellapi.h>

#include <utility>

#include "base/wide_text.h"
#include "win32/status_bar.h"

namespace filesend::win32 {
// A tooltip finds a tool by hwnd and uId together, so adding, moving and reading the tip must all
// start from this same pair. TTF_SUBCLASS lets the tooltip watch the status bar's mouse messages
// itself. Callers fill in rect and lpszText.
TTTOOLINFOW where_tool(HWND status_bar) {
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_SUBCLASS;
    tool.hwnd = status_bar;
    tool.uId = 1;
    return tool;
}

SendWindow::SendWindow(WindowDialogs& dialogs, std::string caption)
    : dialogs_(dialogs), controller_(*this, std::move(caption)) {
    WindowMessages::make(*this);
    controller_.refresh_now();
}

SendWindow::~SendWindow() {
    // DestroyWindow works only on the thread that made the window, so this object must be
    // destroyed there too. A null handle means there is no window left to destroy.
    if (const HWND window = window_.load()) DestroyWindow(window);
}

void SendWindow::show(int show_command) { show_with_focus(show_command, SendPart::browse_button); }

// Reads back what the bar really shows. The second part is there only while an address is set,
// hence the check first.
std::wstring SendWindow::where_text() const {
    if (where_text_.empty()) return {};
    return status_part_text(control(SendPart::status_bar), 1);
}

void SendWindow::on_command(WORD id, WORD code) {
    const auto is = [id, this](SendPart part) { return id == GetDlgCtrlID(control(part)); };
    if (code == BN_CLICKED) {
        if (is(SendPart::browse_button)) controller_.on_browse_clicked();
        if (is(SendPart::send_button)) controller_.on_send_clicked();
        if (is(SendPart::cancel_button)) controller_.on_cancel_clicked();
        if (is(SendPart::exit_button)) controller_.on_exit_clicked();
    } else if (code == EN_CHANGE) {
        if (is(SendPart::file_name_edit)) {
            controller_.on_file_name_edited(
                utf8_from_wide(window_text(control(SendPart::file_name_edit))));
        }
        if (is(SendPart::port_edit)) {
            controller_.on_port_edited(utf8_from_wide(window_text(control(SendPart::port_edit))));
        }
    }
    // Enter and Esc come as IDOK and IDCANCEL: no button is the window's
    // default or cancel button, so they press nothing.
}

void SendWindow::on_files_dropped(HDROP drop) { controller_.on_files_dropped(dropped_items(drop)); }

void SendWindow::show_state(const SendWindowState& state) {
    set_status_text(control(SendPart::status_bar), state.status_text);
    show_progress(control(SendPart::progress_bar), progress_max_, state.progress_max,
                  state.progress_position);
    const std::wstring receivers = wide_from_utf8(state.receivers_text);
    // The exchange stores the new text and yields the old one, so the parts are laid out again
    // only when the receivers text differs.
    if (std::exchange(receivers_text_, receivers) != receivers) show_status_parts();

    apply_control_changes(
        control_changes(kSendControls, state.enabled, state.focus),
        [this](SendPart part) { return control(part); },
        [](SendPart control, HWND focused) {
            // As Tab would move it: a box it lands on selects its text.
            if (control == SendPart::file_name_edit || control == SendPart::port_edit) {
                SendMessageW(focused, EM_SETSEL, 0, -1);
            }
        });
}

// Both texts are stored before the parts are redrawn, because show_where_tip takes the tip's text
// from every_address_.
void SendWindow::show_where_to_connect(const WhereToConnect& where) {
    where_text_ = wide_from_utf8(where.address);
    every_address_ = wide_from_utf8(where.every_address);
    show_status_parts();
}

// The status text takes the whole width while nothing listens; then the
// second part, as wide as its text, shows where receivers connect and how
// many are connected.
void SendWindow::show_status_parts() {
    // With no address the text stays empty whatever receivers_text_ holds: the receivers never
    // show alone.
    std::wstring text = where_text_;
    if (!text.empty() && !receivers_text_.empty()) text += L"    " + receivers_text_;
    show_where_tip(
        show_right_status_part(control(SendPart::status_bar), fonts_.status.get(), dpi_, text));
}

// The tip shows over the part's rectangle (none: nowhere).
void SendWindow::show_where_tip(const RECT& part) {
    TTTOOLINFOW tool = where_tool(control(SendPart::status_bar));
    tool.rect = part;
    SendMessageW(where_tip_, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
    tool.lpszText = every_address_.data();
    SendMessageW(where_tip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

std::wstring SendWindow::where_tip_text() const {
    if (where_text_.empty()) return {};
    // The tooltip writes a terminated string into this zero-filled buffer, 1024 characters at most
    // with the terminator. Cutting at the first zero leaves the text: a tip of 10 characters ends
    // at index 10 and the string is resized to 10.
    std::wstring text(1024, L'\0');
    TTTOOLINFOW tool = where_tool(control(SendPart::status_bar));
    tool.lpszText = text.data();
    SendMessageW(where_tip_, TTM_GETTEXTW, text.size(), reinterpret_cast<LPARAM>(&tool));
    text.resize(text.find(L'\0'));
    return text;
}

// GetFocus sees only the calling thread's windows, so this must run on the window's thread. Focus
// in another program, or on something outside the Tab order, gives nullopt.
std::optional<SendPart> SendWindow::focused_control() const {
    const HWND focused = GetFocus();
    for (const SendPart part : kSendControls.tab_order) {
        if (control(part) == focused) return part;
    }
    return std::nullopt;
}

void SendWindow::show_box(const SendBox& box) { dialogs_.show_box(window_, box); }

std::optional<std::string> SendWindow::choose_file(const std::string& start_path) {
    const std::optional<std::wstring> chosen =
        dialogs_.choose_file(window_, wide_from_utf8(start_path));
    if (!chosen) return std::nullopt;
    return utf8_from_wide(*chosen);
}

// The edit box reports the change back (EN_CHANGE), which mirrors it.
void SendWindow::set_file_name_text(const std::string& text) {
    // The edit box sends EN_CHANGE before SetWindowTextW returns, so the controller's
    // on_file_name_edited runs inside this call.
    SetWindowTextW(control(SendPart::file_name_edit), wide_from_utf8(text).c_str());
}

// Any thread.
void SendWindow::refresh_after(std::chrono::milliseconds delay) { post_refresh(delay); }

// Sent rather than posted: the close has been handled by the time this returns, and the window may
// already be gone.
void SendWindow::close_window() { SendMessageW(window_, WM_CLOSE, 0, 0); }

}  // namespace filesend::win32
