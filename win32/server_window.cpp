/*
 * Builds the server window and carries traffic between its controls and the controller. Messages
 * from the user become controller calls with UTF-8 text, and the controller answers through the
 * view overrides, which draw on the controls. The address, the receivers text and the tip text are
 * kept as members, so that a change to one can redraw the status bar's second part from all of
 * them. Drawing belongs to the window's thread; other threads come in through refresh_after, which
 * touches just the atomics window_ and refresh_posted_.
 */
#include "win32/server_window.h"

#include <commctrl.h>
#include <shellapi.h>

#include <utility>

#include "base/wide_text.h"

namespace filesend::win32 {
namespace {

// The controls the controller knows, each with the part that shows it.
constexpr std::pair<Control, Part> kControlParts[] = {
    {Control::browse_button, Part::browse_button}, {Control::send_button, Part::send_button},
    {Control::cancel_button, Part::cancel_button}, {Control::file_name_edit, Part::file_name_edit},
    {Control::exit_button, Part::exit_button},     {Control::port_edit, Part::port_edit},
};

std::string utf8_from_wide(std::wstring_view text) { return narrow_from_wide(text, CP_UTF8); }

// The low word of the reply is the length, the high word the drawing style, hence LOWORD. The
// extra character takes the terminator SB_GETTEXTW writes: a text of 5 needs a buffer of 6 and is
// then cut back to 5.
std::wstring status_part_text(HWND status_bar, int part) {
    const auto length = LOWORD(SendMessageW(status_bar, SB_GETTEXTLENGTHW, part, 0));
    std::wstring text(length + 1u, L'\0');
    SendMessageW(status_bar, SB_GETTEXTW, part, reinterpret_cast<LPARAM>(text.data()));
    text.resize(length);
    return text;
}

}  // namespace

// GetWindowTextLengthW may report more than the text holds, so the final size comes from the count
// GetWindowTextW copied. An empty box gives a buffer of 1 and ends as an empty string.
std::wstring window_text(HWND window) {
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

// The pair of hwnd and uId is the tool's identity: create_controls adds the tip under it, and
// show_where_tip and where_tip_text find it again by it. Changing either value in one place alone
// would leave the tip unreachable.
TTTOOLINFOW where_tool(HWND status_bar) {
    TTTOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_SUBCLASS;
    tool.hwnd = status_bar;
    tool.uId = 1;
    return tool;
}

ServerWindow::ServerWindow(WindowDialogs& dialogs, std::string caption)
    : dialogs_(dialogs), controller_(*this, std::move(caption)) {
    // Each step leans on the one before: create_window sets dpi_, which the fonts are made for;
    // the controls must exist to be given fonts; and place_controls measures the labels and the
    // status text with those fonts. The first refresh comes last, as it draws on finished
    // controls.
    create_window();
    create_controls();
    apply_fonts();
    place_controls();
    place_on_work_area();
    DragAcceptFiles(window_, TRUE);
    controller_.refresh_now();
}

ServerWindow::~ServerWindow() {
    // Must run on the thread that made the window, as DestroyWindow requires. A window already
    // closed has left window_ null and is not destroyed again. The controls and the tip go with
    // it.
    if (const HWND window = window_.load()) DestroyWindow(window);
}

void ServerWindow::show(int show_command) {
    ShowWindow(window_, show_command);
    SetFocus(control(Part::browse_button));
}

std::wstring ServerWindow::status_text() const {
    return status_part_text(control(Part::status_bar), 0);
}

std::wstring ServerWindow::where_text() const {
    // show_status_parts leaves the bar a single part while there is no address, so there would be
    // no part 1 to read.
    if (where_text_.empty()) return {};
    return status_part_text(control(Part::status_bar), 1);
}

void ServerWindow::on_command(WORD id, WORD code) {
    // Control ids are 100 plus the part's number. IDOK (1) and IDCANCEL (2) arrive with code 0,
    // the same as BN_CLICKED, and pass all four tests below without a match only because the ids
    // start above them.
    const auto is = [id, this](Part part) { return id == GetDlgCtrlID(control(part)); };
    if (code == BN_CLICKED) {
        if (is(Part::browse_button)) controller_.on_browse_clicked();
        if (is(Part::send_button)) controller_.on_send_clicked();
        if (is(Part::cancel_button)) controller_.on_cancel_clicked();
        if (is(Part::exit_button)) controller_.on_exit_clicked();
    } else if (code == EN_CHANGE) {
        if (is(Part::file_name_edit)) {
            controller_.on_file_name_edited(
                utf8_from_wide(window_text(control(Part::file_name_edit))));
        }
        if (is(Part::port_edit)) {
            controller_.on_port_edited(utf8_from_wide(window_text(control(Part::port_edit))));
        }
    }
    // Enter and Esc come as IDOK and IDCANCEL: no button is the window's
    // default or cancel button, so they press nothing.
}

void ServerWindow::on_dpi_changed(unsigned dpi, const RECT& suggested) {
    // dpi_ goes first because the fonts, the layout and the status part's width are all computed
    // from it. The controls are placed again even if the suggested size equals the present one,
    // since their places depend on the density as well as on the client area.
    dpi_ = dpi;
    apply_fonts();
    SetWindowPos(window_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    place_controls();
}

void ServerWindow::on_files_dropped(HDROP drop) {
    DroppedItems items;
    // The index 0xFFFFFFFF asks for the number of items instead of a path.
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // Without a buffer the call returns the length less the terminator, so one is added; the
        // second call returns the characters copied, which drops it again.
        std::wstring path(DragQueryFileW(drop, i, nullptr, 0) + 1u, L'\0');
        path.resize(DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size())));
        items.push_back(utf8_from_wide(path));
    }
    // Frees the drop's memory, so it must follow the last query. The items are copies, and the
    // controller can use them afterwards.
    DragFinish(drop);
    controller_.on_files_dropped(items);
}

void ServerWindow::show_state(const WindowState& state) {
    SendMessageW(control(Part::status_bar), SB_SETTEXTW, 0,
                 reinterpret_cast<LPARAM>(wide_from_utf8(state.status_text).c_str()));
    const HWND bar = control(Part::progress_bar);
    // progress_max_ starts at -1, so the first state with a real maximum sets the range. The range
    // must precede the position, which the bar clamps to it: going from a maximum of 100 to 5000
    // at position 3000, the other order would stop the bar at 100.
    if (std::exchange(progress_max_, state.progress_max) != state.progress_max) {
        SendMessageW(bar, PBM_SETRANGE32, 0, state.progress_max);
    }
    SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(state.progress_position), 0);
    const std::wstring receivers = wide_from_utf8(state.receivers_text);
    if (std::exchange(receivers_text_, receivers) != receivers) show_status_parts();

    // The changes are applied in the order control_changes lists them. That order matters:
    // SetFocus fails on a control still disabled, and disabling the one that has the focus leaves
    // the keyboard without a usable target.
    for (const ControlChange& change : control_changes(state.enabled, state.focus)) {
        const HWND each = control_of(change.control);
        switch (change.kind) {
            case ControlChange::Kind::enable:
                EnableWindow(each, TRUE);
                break;
            case ControlChange::Kind::focus:
                SetFocus(each);
                // As Tab would move it: a box it lands on selects its text.
                if (change.control == Control::file_name_edit ||
                    change.control == Control::port_edit) {
                    SendMessageW(each, EM_SETSEL, 0, -1);
                }
                break;
            case ControlChange::Kind::disable:
                EnableWindow(each, FALSE);
                break;
        }
    }
}

// Both texts must be stored before the redraw, which reads where_text_ for the part and
// every_address_ for its tip.
void ServerWindow::show_where_to_connect(const WhereToConnect& where) {
    where_text_ = wide_from_utf8(where.address);
    every_address_ = wide_from_utf8(where.every_address);
    show_status_parts();
}

// The status text takes the whole width while nothing listens; then the
// second part, as wide as its text, shows where receivers connect and how
// many are connected.
void ServerWindow::show_status_parts() {
    const HWND status_bar = control(Part::status_bar);
    if (where_text_.empty()) {
        // A right edge of -1 stretches a part to the end of the bar.
        const int whole[] = {-1};
        SendMessageW(status_bar, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(whole));
        show_where_tip({});
        return;
    }
    std::wstring text = where_text_;
    if (!receivers_text_.empty()) text += L"    " + receivers_text_;
    const HDC context = GetDC(status_bar);
    // The width must be measured in the font apply_fonts gave the bar; a fresh context would
    // measure in its default one. The old font is selected back before the context is released, so
    // that status_font_ is not left in use there.
    const HGDIOBJ old = SelectObject(context, status_font_.get());
    SIZE extent{};
    GetTextExtentPoint32W(context, text.c_str(), static_cast<int>(text.size()), &extent);
    SelectObject(context, old);
    ReleaseDC(status_bar, context);
    RECT client{};
    GetClientRect(status_bar, &client);
    // Room for the part's borders and the size grip.
    const int width =
        extent.cx + scaled(12, dpi_scale(dpi_)) + GetSystemMetricsForDpi(SM_CXVSCROLL, dpi_);
    // SB_SETPARTS takes right edges. With a client width of 800 and a part width of 260, the
    // status text ends at 540 and the second part fills the rest; a part wider than the bar gives
    // 0 and takes all of it.
    const int parts[] = {std::max(0, static_cast<int>(client.right) - width), -1};
    SendMessageW(status_bar, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(parts));
    // The text can be set only now that part 1 exists.
    SendMessageW(status_bar, SB_SETTEXTW, 1, reinterpret_cast<LPARAM>(text.c_str()));
    RECT part{};
    // The rectangle comes in the status bar's own coordinates, which is what the tool needs, as
    // its hwnd is the status bar.
    SendMessageW(status_bar, SB_GETRECT, 1, reinterpret_cast<LPARAM>(&part));
    show_where_tip(part);
}

// The tip shows over the part's rectangle (none: nowhere).
void ServerWindow::show_where_tip(const RECT& part) {
    TTTOOLINFOW tool = where_tool(control(Part::status_bar));
    tool.rect = part;
    SendMessageW(where_tip_, TTM_NEWTOOLRECTW, 0, reinterpret_cast<LPARAM>(&tool));
    tool.lpszText = every_address_.data();
    SendMessageW(where_tip_, TTM_UPDATETIPTEXTW, 0, reinterpret_cast<LPARAM>(&tool));
}

std::wstring ServerWindow::where_tip_text() const {
    if (where_text_.empty()) return {};
    // Room for 1024 characters with the terminator. The buffer starts as zeros, so the first zero
    // marks the end of what the tooltip wrote.
    std::wstring text(1024, L'\0');
    TTTOOLINFOW tool = where_tool(control(Part::status_bar));
    tool.lpszText = text.data();
    SendMessageW(where_tip_, TTM_GETTEXTW, text.size(), reinterpret_cast<LPARAM>(&tool));
    text.resize(text.find(L'\0'));
    return text;
}

std::optional<Control> ServerWindow::focused_control() const {
    const HWND focused = GetFocus();
    for (const auto& [control, part] : kControlParts) {
        // The qualifier is needed: the loop's own control, the enumerator, hides the member
        // function of that name.
        if (this->control(part) == focused) return control;
    }
    return std::nullopt;
}

// Null for a control without a row in kControlParts, so a new Control needs one there, or
// show_state would have no window to act on and focused_control could not report it.
HWND ServerWindow::control_of(Control control) const {
    for (const auto& [each, part] : kControlParts) {
        if (each == control) return this->control(part);
    }
    return nullptr;
}

void ServerWindow::show_box(const Box& box) { dialogs_.show_box(window_, box); }

std::optional<std::string> ServerWindow::choose_file(const std::string& start_path) {
    const std::optional<std::wstring> chosen =
        dialogs_.choose_file(window_, wide_from_utf8(start_path));
    // No choice stays apart from a chosen path: nullopt is passed on, not turned into an empty
    // string.
    if (!chosen) return std::nullopt;
    return utf8_from_wide(*chosen);
}

// The edit box reports the change back (EN_CHANGE), which mirrors it.
void ServerWindow::set_file_name_text(const std::string& text) {
    // EN_CHANGE is sent before this call returns, so on_command re-enters the controller while it
    // is still setting the text.
    SetWindowTextW(control(Part::file_name_edit), wide_from_utf8(text).c_str());
}

// Any thread: posts, never sends, so that a connection thread never waits
// for the window's thread; the window's thread then waits out the delay.
void ServerWindow::refresh_after(std::chrono::milliseconds delay) {
    // The first request takes the flag and posts; others that find it set are dropped, delay
    // included, as the queued refresh will serve them too.
    if (refresh_posted_.exchange(true)) return;
    // Read once, so that the handle checked is the handle posted to even if the window's thread
    // clears window_ in between.
    const HWND window = window_.load();
    if (window == nullptr ||
        !PostMessageW(window, kRefreshMessage, static_cast<WPARAM>(delay.count()), 0)) {
        // Nothing was queued, so nothing would clear the flag later; left set, it would swallow
        // every further request.
        refresh_posted_ = false;
    }
}

// WM_CLOSE is handled before SendMessageW returns, so window_ may be null afterwards.
void ServerWindow::close_window() { SendMessageW(window_, WM_CLOSE, 0, 0); }

}  // namespace filesend::win32
