/*
 * Reads and writes the parts of a status bar through its window messages. show_right_status_part
 * splits the bar or makes it whole, and so sets the room set_status_line finds when it fits a line
 * into the first part. A line is fitted to the parts as they are at the call, so after a new split
 * it has to be set again to use the new width.
 */
#include "win32/status_bar.h"

// After <windows.h>, which it needs.
#include <commctrl.h>

#include <algorithm>

#include "base/wide_text.h"
#include "controller/window_geometry.h"
#include "win32/name_in_line.h"
#include "win32/window_controls.h"

namespace filesend::win32 {

std::wstring status_part_text(HWND status_bar, int part) {
    const auto length = LOWORD(SendMessageW(status_bar, SB_GETTEXTLENGTHW, part, 0));
    // One character more than the length, for the null SB_GETTEXTW writes after the text; the
    // resize below drops it.
    std::wstring text(length + 1u, L'\0');
    SendMessageW(status_bar, SB_GETTEXTW, part, reinterpret_cast<LPARAM>(text.data()));
    text.resize(length);
    return text;
}

void set_status_text(HWND status_bar, const std::string& text) {
    SendMessageW(status_bar, SB_SETTEXTW, 0,
                 reinterpret_cast<LPARAM>(wide_from_utf8(text).c_str()));
}

namespace {

// The width the first part has for its text.
int first_part_room(HWND status_bar) {
    RECT part{};
    SendMessageW(status_bar, SB_GETRECT, 0, reinterpret_cast<LPARAM>(&part));
    int borders[3] = {};
    SendMessageW(status_bar, SB_GETBORDERS, 0, reinterpret_cast<LPARAM>(borders));
    // borders[0] is the bar's side border and borders[2] the gap between parts, each taken off
    // both sides: a part 200 wide with 0 and 2 leaves 196.
    return static_cast<int>(part.right - part.left) - 2 * (borders[0] + borders[2]);
}

}  // namespace

void set_status_line(HWND status_bar, HFONT font, const std::wstring& line,
                     const std::wstring& name) {
    const std::wstring shown =
        line_fitted_by_name(status_bar, font, line, name, first_part_room(status_bar));
    // The fitted text is compared, not line, so a refresh that changes nothing does not repaint
    // the bar.
    if (status_part_text(status_bar, 0) != shown) {
        SendMessageW(status_bar, SB_SETTEXTW, 0, reinterpret_cast<LPARAM>(shown.c_str()));
    }
}

RECT show_right_status_part(HWND status_bar, HFONT font, unsigned dpi, const std::wstring& text) {
    if (text.empty()) {
        const int whole[] = {-1};
        SendMessageW(status_bar, SB_SETPARTS, 1, reinterpret_cast<LPARAM>(whole));
        return {};
    }
    const SIZE extent = text_extent(status_bar, font, text);
    RECT client{};
    GetClientRect(status_bar, &client);
    // Room for the part's borders and the size grip.
    const int width =
        extent.cx + scaled(12, dpi_scale(dpi)) + GetSystemMetricsForDpi(SM_CXVSCROLL, dpi);
    // Each number is a part's right edge, -1 the bar's own end. With a client 400 wide and width
    // 120 the first part ends at 280; a narrower client gives 0, since a negative edge would not
    // be a position.
    const int parts[] = {std::max(0, static_cast<int>(client.right) - width), -1};
    SendMessageW(status_bar, SB_SETPARTS, 2, reinterpret_cast<LPARAM>(parts));
    SendMessageW(status_bar, SB_SETTEXTW, 1, reinterpret_cast<LPARAM>(text.c_str()));
    RECT part{};
    SendMessageW(status_bar, SB_GETRECT, 1, reinterpret_cast<LPARAM>(&part));
    return part;
}

}  // namespace filesend::win32
