#pragma once
// A window's tooltips: one tooltip control, owned by the window (so it goes
// with it), that shows a text over each control given to it.

#include <windows.h>

#include <string>

namespace filesend::win32 {

// Throws when it cannot be made.
HWND create_tooltips(HWND owner);

// control (a child of owner) shows text as its tooltip; empty: none.
void set_tooltip(HWND tooltips, HWND control, const std::wstring& text);

// The text control shows as its tooltip; empty without one.
std::wstring tooltip_of(HWND tooltips, HWND control);

}  // namespace filesend::win32
