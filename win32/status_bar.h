#pragma once
// The windows' status bars: the status text in the first part, and at the
// right end a second part as wide as its text (where receivers connect, or
// the sender), shown only while it has a text.

#include <windows.h>

#include <string>

namespace filesend::win32 {

// The text a part of the status bar shows.
std::wstring status_part_text(HWND status_bar, int part);

// The first part's text; UTF-8.
void set_status_text(HWND status_bar, const std::string& text);

// The first part shows line; where it is too narrow for all of it and line
// holds name, what stands around the name stays whole and the name is cut
// in its middle, so that both its start and its extension show.
void set_status_line(HWND status_bar, HFONT font, const std::wstring& line,
                     const std::wstring& name);

// Empty text: one part, the whole width. Else a second part at the right
// end, as wide as the text in font at dpi, shows it. Returns the second
// part's rectangle (empty without it).
RECT show_right_status_part(HWND status_bar, HFONT font, unsigned dpi, const std::wstring& text);

}  // namespace filesend::win32
