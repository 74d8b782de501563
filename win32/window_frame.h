#pragma once
// The top-level window's frame as the send and the receive window make it:
// its class, its place and size at the monitor's density, the program's
// icon, the move onto the work area and the smallest size it may be dragged
// to.

#include <windows.h>

#include <string>

#include "controller/send_layout.h"

namespace filesend::win32 {

// Makes the window of the class (registered with procedure on first use) at
// its described place, hidden, titled, with the program's icon and a client
// area of design_client at the window's density; self comes to the
// procedure with WM_NCCREATE. Throws when the class or the window cannot be
// made.
HWND create_frame(const wchar_t* class_name, WNDPROC procedure, const std::wstring& title,
                  PixelSize design_client, void* self);

// At its described place the window may hang off a small or scaled screen:
// then it is moved, never shrunk, until all of it shows.
void move_onto_work_area(HWND window);

// The smallest frame the window may be dragged to, around minimum_client;
// the borders are the system's, drawn at the window's density as it knows it.
POINT minimum_frame_size(HWND window, PixelSize minimum_client);

// The frame's new place and size when the window's density changed: the
// rectangle the system suggests.
void move_to_suggested_place(HWND window, const RECT& suggested);

}  // namespace filesend::win32
