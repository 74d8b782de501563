#pragma once
// What the send window and the receive window do alike as windows: how they
// are made (frame, controls, fonts, places, the move onto the work area,
// taking drops) and the window procedure they share. The window object comes
// with WM_NCCREATE (CreateWindowExW's last argument) and is found in
// GWLP_USERDATA until WM_NCDESTROY, and both answer the same messages alike.
// Window names WindowMessages its friend and has window_
// (std::atomic<HWND>), dpi_, refresh_posted_ (std::atomic<bool>),
// kRefreshMessage, create_window, create_controls, apply_fonts,
// place_controls, on_command, on_min_max_info, on_files_dropped and a
// controller_ with refresh_now() and on_close_requested().

#include <windows.h>

// After <windows.h>, which it needs.
#include <shellapi.h>

#include "win32/window_frame.h"

namespace filesend::win32 {

// The timer a posted refresh request waits on.
inline constexpr UINT_PTR kRefreshTimer = 1;

struct WindowMessages {
    // Makes the window and its controls, laid out at the window's density
    // and moved onto the work area, hidden; it takes dropped files.
    template <typename Window>
    static void make(Window& self) {
        self.create_window();
        self.create_controls();
        self.apply_fonts();
        self.place_controls();
        move_onto_work_area(self.window_);
        DragAcceptFiles(self.window_, TRUE);
    }

    template <typename Window>
    static LRESULT CALLBACK procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
        if (message == WM_NCCREATE) {
            auto* self = static_cast<Window*>(
                reinterpret_cast<const CREATESTRUCTW*>(lparam)->lpCreateParams);
            self->window_ = window;
            SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        }
        auto* self = reinterpret_cast<Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
        if (self == nullptr) return DefWindowProcW(window, message, wparam, lparam);
        return answer(*self, message, wparam, lparam);
    }

private:
    template <typename Window>
    static LRESULT answer(Window& self, UINT message, WPARAM wparam, LPARAM lparam) {
        const HWND window = self.window_.load();
        switch (message) {
            case WM_COMMAND:
                self.on_command(LOWORD(wparam), HIWORD(wparam));
                return 0;
            case WM_SIZE:
                self.place_controls();
                return 0;
            case WM_DPICHANGED:
                self.dpi_ = LOWORD(wparam);
                self.apply_fonts();
                move_to_suggested_place(window, *reinterpret_cast<const RECT*>(lparam));
                self.place_controls();
                return 0;
            case WM_GETMINMAXINFO:
                self.on_min_max_info(*reinterpret_cast<MINMAXINFO*>(lparam));
                return 0;
            case WM_DROPFILES:
                self.on_files_dropped(reinterpret_cast<HDROP>(wparam));
                return 0;
            case Window::kRefreshMessage:
                self.refresh_posted_ = false;
                SetTimer(window, kRefreshTimer, static_cast<UINT>(wparam), nullptr);
                return 0;
            case WM_TIMER:
                if (wparam != kRefreshTimer) break;
                KillTimer(window, kRefreshTimer);
                self.controller_.refresh_now();
                return 0;
            case WM_CLOSE:
                if (self.controller_.on_close_requested()) DestroyWindow(window);
                return 0;
            case WM_DESTROY:
                PostQuitMessage(0);
                return 0;
            case WM_NCDESTROY:
                self.window_ = nullptr;
                SetWindowLongPtrW(window, GWLP_USERDATA, 0);
                break;
            default:
                break;
        }
        return DefWindowProcW(window, message, wparam, lparam);
    }
};

}  // namespace filesend::win32
