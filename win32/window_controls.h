#pragma once
// What the send and the receive window do alike with their controls: make
// them from a table, set their fonts, place them as the layout says, read
// their texts, show the progress, bring them to the controller's state and
// take a drop of files.

#include <windows.h>

// After <windows.h>, which it needs.
#include <shellapi.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/wide_text.h"
#include "controller/dropped_file.h"
#include "controller/window_geometry.h"
#include "win32/window_fonts.h"

namespace filesend::win32 {

// A control as a window makes it. text nullptr: the port box's initial text.
template <typename Part>
struct ControlKind {
    Part part;
    const wchar_t* window_class;
    const wchar_t* text;
    DWORD style;
    DWORD extended_style;
};

// Makes a visible child control of parent whose id follows from its part.
// Throws when it cannot be made.
HWND create_control(HWND parent, int part, const wchar_t* window_class, const wchar_t* text,
                    DWORD style, DWORD extended_style);

// Makes the table's controls in its order, which is the Tab order: the
// system moves the focus through the controls in the order they were made.
template <typename Part, std::size_t kKinds, std::size_t kParts>
void create_controls_of(HWND parent, const ControlKind<Part> (&kinds)[kKinds],
                        const std::wstring& port_text, std::array<HWND, kParts>& controls) {
    for (const ControlKind<Part>& kind : kinds) {
        controls[static_cast<std::size_t>(kind.part)] = create_control(
            parent, static_cast<int>(kind.part), kind.window_class,
            kind.text != nullptr ? kind.text : port_text.c_str(), kind.style, kind.extended_style);
    }
}

// The fonts of a window's controls at its density.
struct ControlFonts {
    UniqueFont window;
    UniqueFont big5;
    UniqueFont status;
};
ControlFonts control_fonts(unsigned dpi);

// The buttons take the window font, the status bar the status font, the
// progress bar none, every other control (labels and boxes) the Big5 one.
void set_control_fonts(std::span<const HWND> controls, HWND status_bar, HWND progress_bar,
                       const ControlFonts& fonts);

// The size of the window's client area.
PixelSize client_size(HWND window);

// The size of text drawn in font on window.
SIZE text_extent(HWND window, HFONT font, std::wstring_view text);

// A label's place: as large as its text in font, at place's top left.
PixelRect sized_to_text(HWND label, HFONT font, PixelRect place);

void move_control(HWND control, const PixelRect& place);

// The text a window or control shows.
std::wstring window_text(HWND window);

inline std::string utf8_from_wide(std::wstring_view text) {
    return narrow_from_wide(text, CP_UTF8);
}

// Sets a control's text only when it changed, so that a refresh neither
// flickers nor moves a selection the user is making.
void set_text_if_changed(HWND control, const std::wstring& text);

// Sets the progress bar's range (only when it changed from shown_max, which
// then follows) and position.
void show_progress(HWND bar, std::int32_t& shown_max, std::int32_t max, std::int32_t position);

// Brings the controls to a state, one change at a time (as the controller's
// *_control_changes give them); focused(control, handle) follows each move
// of the focus.
template <typename Change, typename ControlOf, typename Focused>
void apply_control_changes(const std::vector<Change>& changes, ControlOf control_of,
                           Focused focused) {
    for (const Change& change : changes) {
        const HWND each = control_of(change.control);
        switch (change.kind) {
            case Change::Kind::enable:
                EnableWindow(each, TRUE);
                break;
            case Change::Kind::focus:
                SetFocus(each);
                focused(change.control, each);
                break;
            case Change::Kind::disable:
                EnableWindow(each, FALSE);
                break;
        }
    }
}

// The dropped files' and folders' paths, UTF-8; the drop is finished.
DroppedItems dropped_items(HDROP drop);

}  // namespace filesend::win32
