#include "win32/receive_window.h"

// After <windows.h>, which they need.
#include <commctrl.h>
#include <shellapi.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "base/wide_text.h"
#include "controller/receive_states.h"
#include "win32/name_in_line.h"
#include "win32/status_bar.h"
#include "win32/tooltips.h"

namespace filesend::win32 {
ReceiveWindow::ReceiveWindow(ReceiveWindowParts parts, std::string caption,
                             std::string default_folder, const ReceiveArguments& arguments)
    : parts_(parts),
      controller_(*this, parts.runner, parts.memory, std::move(caption),
                  std::move(default_folder)) {
    WindowMessages::make(*this);
    controller_.start(arguments);
}

ReceiveWindow::~ReceiveWindow() {
    if (const HWND window = window_.load()) DestroyWindow(window);
}

void ReceiveWindow::show(int show_command) { show_with_focus(show_command, ReceivePart::host_box); }

std::wstring ReceiveWindow::tooltip_text(ReceivePart part) const {
    return tooltip_of(tooltips_, control(part));
}

std::wstring ReceiveWindow::from_text() const {
    if (from_text_.empty()) return {};
    return status_part_text(control(ReceivePart::status_bar), 1);
}

void ReceiveWindow::on_command(WORD id, WORD code) {
    const auto is = [id, this](ReceivePart part) { return id == GetDlgCtrlID(control(part)); };
    if (id == IDOK && code == BN_CLICKED) {
        if (typing_sender()) controller_.on_receive_clicked();
        return;
    }
    if (code == BN_CLICKED) {
        if (is(ReceivePart::browse_button)) controller_.on_browse_clicked();
        if (is(ReceivePart::receive_button)) controller_.on_receive_clicked();
        if (is(ReceivePart::cancel_button)) controller_.on_cancel_clicked();
        if (is(ReceivePart::exit_button)) controller_.on_exit_clicked();
        if (is(ReceivePart::copy_button)) controller_.on_copy_clicked();
        if (is(ReceivePart::open_folder_button)) controller_.on_open_folder_clicked();
    } else if (code == EN_CHANGE) {
        if (is(ReceivePart::port_edit)) {
            controller_.on_port_edited(
                utf8_from_wide(window_text(control(ReceivePart::port_edit))));
        }
        if (is(ReceivePart::folder_edit)) {
            controller_.on_folder_edited(
                utf8_from_wide(window_text(control(ReceivePart::folder_edit))));
        }
    } else if (is(ReceivePart::host_box) && code == CBN_EDITCHANGE) {
        controller_.on_host_edited(utf8_from_wide(window_text(control(ReceivePart::host_box))));
    } else if (is(ReceivePart::host_box) && code == CBN_SELCHANGE) {
        on_host_selected();
    }
    // Enter comes as IDOK, and Esc as IDCANCEL: no button is the window's
    // default or cancel button, so Esc presses nothing.
}

// Enter where the sender is typed (the host box's edit field or the port
// box) receives from it.
bool ReceiveWindow::typing_sender() const {
    const HWND focused = GetFocus();
    const HWND host = control(ReceivePart::host_box);
    return focused != nullptr && (focused == control(ReceivePart::port_edit) || focused == host ||
                                  IsChild(host, focused) != FALSE);
}

// A sender picked from the drop-down: the box shows it only after this
// message, so the text comes from the list.
void ReceiveWindow::on_host_selected() {
    const HWND box = control(ReceivePart::host_box);
    const LRESULT index = SendMessageW(box, CB_GETCURSEL, 0, 0);
    if (index == CB_ERR) return;
    const LRESULT length = SendMessageW(box, CB_GETLBTEXTLEN, index, 0);
    if (length == CB_ERR) return;
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    SendMessageW(box, CB_GETLBTEXT, index, reinterpret_cast<LPARAM>(text.data()));
    text.resize(static_cast<std::size_t>(length));
    controller_.on_host_edited(utf8_from_wide(text));
}

// The controller takes a drop of one folder while Browse could; anything
// else leaves the window as it was.
void ReceiveWindow::on_files_dropped(HDROP drop) { controller_.on_drop(dropped_items(drop)); }

void ReceiveWindow::show_state(const ReceiveWindowState& state) {
    set_text_if_changed(window_, wide_from_utf8(state.title));
    const std::wstring status_line = wide_from_utf8(state.status_text);
    if (std::exchange(status_line_, status_line) != status_line) {
        set_tooltip(tooltips_, control(ReceivePart::status_bar), status_line_);
    }
    status_name_ = wide_from_utf8(state.status_name);
    const std::wstring from = wide_from_utf8(state.from_text);
    if (std::exchange(from_text_, from) != from) {
        show_status_parts();
    } else {
        show_status_line();
    }
    show_progress(control(ReceivePart::progress_bar), progress_max_, state.progress_max,
                  state.progress_position);
    taskbar_.show(window_, taskbar_state(state), state.progress_position, state.progress_max);
    const std::wstring received_line = wide_from_utf8(state.received.summary);
    received_name_ = wide_from_utf8(state.received.summary_name);
    if (std::exchange(received_line_, received_line) != received_line) {
        set_tooltip(tooltips_, control(ReceivePart::received_label), received_line_);
        place_controls();  // the label is as wide as the text it shows
    }
    set_text_if_changed(control(ReceivePart::sha256_edit),
                        wide_from_utf8(state.received.sha256_hex));

    apply_control_changes(
        control_changes(kReceiveControls, state.enabled, state.focus),
        [this](ReceivePart part) { return control(part); }, [](ReceivePart, HWND) {});
}

// The status text takes the whole width until a receive names its sender;
// then a second part at the right end, as wide as the sender's text, shows it.
void ReceiveWindow::show_status_parts() {
    show_right_status_part(control(ReceivePart::status_bar), fonts_.status.get(), dpi_, from_text_);
    show_status_line();
}

void ReceiveWindow::show_status_line() {
    set_status_line(control(ReceivePart::status_bar), fonts_.status.get(), status_line_,
                    status_name_);
}

// The row has the width the layout gives it; a name too long for it is cut.
void ReceiveWindow::show_received_line(int room) {
    const HWND label = control(ReceivePart::received_label);
    set_text_if_changed(
        label, line_fitted_by_name(label, fonts_.big5.get(), received_line_, received_name_, room));
}

std::optional<ReceivePart> ReceiveWindow::focused_control() const {
    const HWND focused = GetFocus();
    for (const ReceivePart part : kReceiveControls.tab_order) {
        const HWND each = control(part);
        // The host box's focus is in the edit box inside it.
        if (each == focused || IsChild(each, focused)) return part;
    }
    return std::nullopt;
}

std::size_t ReceiveWindow::show_box(const ReceiveBox& box) {
    return parts_.dialogs.show_box(window_, box);
}

std::optional<std::string> ReceiveWindow::choose_folder(const std::string& start_folder) {
    const std::optional<std::wstring> chosen =
        parts_.dialogs.choose_folder(window_, wide_from_utf8(start_folder));
    if (!chosen) return std::nullopt;
    return utf8_from_wide(*chosen);
}

// A combo box reports no change for text set from outside: the controller
// is told here.
void ReceiveWindow::set_host_text(const std::string& text) {
    SetWindowTextW(control(ReceivePart::host_box), wide_from_utf8(text).c_str());
    controller_.on_host_edited(text);
}

// The edit boxes report the change back (EN_CHANGE), which mirrors it.
void ReceiveWindow::set_port_text(const std::string& text) {
    SetWindowTextW(control(ReceivePart::port_edit), wide_from_utf8(text).c_str());
}

void ReceiveWindow::set_folder_text(const std::string& text) {
    SetWindowTextW(control(ReceivePart::folder_edit), wide_from_utf8(text).c_str());
}

// The list changes under the text being typed, which stays as it is.
void ReceiveWindow::set_recent_senders(const std::vector<std::string>& senders) {
    const HWND box = control(ReceivePart::host_box);
    const std::wstring typed = window_text(box);
    SendMessageW(box, CB_RESETCONTENT, 0, 0);
    for (const std::string& sender : senders) {
        SendMessageW(box, CB_ADDSTRING, 0,
                     reinterpret_cast<LPARAM>(wide_from_utf8(sender).c_str()));
    }
    SetWindowTextW(box, typed.c_str());
}

// The clipboard takes the text as UTF-16 in memory it then owns.
void ReceiveWindow::copy_to_clipboard(const std::string& text) {
    const std::wstring wide = wide_from_utf8(text);
    const std::size_t bytes = (wide.size() + 1) * sizeof(wchar_t);
    if (!OpenClipboard(window_)) return;
    EmptyClipboard();
    if (const HGLOBAL memory = GlobalAlloc(GMEM_MOVEABLE, bytes)) {
        std::memcpy(GlobalLock(memory), wide.c_str(), bytes);
        GlobalUnlock(memory);
        if (SetClipboardData(CF_UNICODETEXT, memory) == nullptr) GlobalFree(memory);
    }
    CloseClipboard();
}

bool ReceiveWindow::show_in_folder(const std::string& file_path) {
    return parts_.dialogs.show_in_folder(wide_from_utf8(file_path));
}

bool ReceiveWindow::is_in_front() const { return GetForegroundWindow() == window_.load(); }

// The taskbar button flashes until the window comes to the front; the
// summary is in the title and the status bar already.
void ReceiveWindow::notify(const ReceiveNotice&) {
    FLASHWINFO flash{};
    flash.cbSize = sizeof flash;
    flash.hwnd = window_;
    flash.dwFlags = FLASHW_ALL | FLASHW_TIMERNOFG;
    FlashWindowEx(&flash);
}

// Any thread.
void ReceiveWindow::refresh_after(std::chrono::milliseconds delay) { post_refresh(delay); }

void ReceiveWindow::close_window() { SendMessageW(window_, WM_CLOSE, 0, 0); }

}  // namespace filesend::win32
