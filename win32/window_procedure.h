#pragma once
// The window procedure the send window and the receive window share: the
// window object comes with WM_NCCREATE (CreateWindowExW's last argument) and
// is found in GWLP_USERDATA until WM_NCDESTROY, and both answer the same
// messages alike. Window names window_procedure<Window> its friend and has
// window_ (std::atomic<HWND>), refresh_posted_ (std::atomic<bool>),
// kRefreshMessage, on_command, place_controls, on_dpi_changed,
// on_min_max_info, on_files_dropped and a controller_ with refresh_now()
// and on_close_requested().

#include <windows.h>

// After <windows.h>, which it needs.
#include <shellapi.h>

#include <atomic>
#include <chrono>

namespace filesend::win32 {

// The timer a posted refresh request waits on.
inline constexpr UINT_PTR kRefreshTimer = 1;

template <typename Window>
LRESULT answer_window_message(Window& self, UINT message, WPARAM wparam, LPARAM lparam) {
    const HWND window = self.window_.load();
    switch (message) {
        case WM_COMMAND:
            self.on_command(LOWORD(wparam), HIWORD(wparam));
            return 0;
        case WM_SIZE:
            self.place_controls();
            return 0;
        case WM_DPICHANGED:
            self.on_dpi_changed(LOWORD(wparam), *reinterpret_cast<const RECT*>(lparam));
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

// Any thread: posts the refresh message, never sends it, so that a worker
// thread never waits for the window's thread; the window's thread then waits
// out the delay. posted is set while one is queued, so that at most one is.
inline void post_refresh(const std::atomic<HWND>& window, std::atomic<bool>& posted, UINT message,
                         std::chrono::milliseconds delay) {
    if (posted.exchange(true)) return;
    const HWND target = window.load();
    if (target == nullptr ||
        !PostMessageW(target, message, static_cast<WPARAM>(delay.count()), 0)) {
        posted = false;
    }
}

template <typename Window>
LRESULT CALLBACK window_procedure(HWND window, UINT message, WPARAM wparam, LPARAM lparam) {
    if (message == WM_NCCREATE) {
        auto* self =
            static_cast<Window*>(reinterpret_cast<const CREATESTRUCTW*>(lparam)->lpCreateParams);
        self->window_ = window;
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
    }
    auto* self = reinterpret_cast<Window*>(GetWindowLongPtrW(window, GWLP_USERDATA));
    if (self == nullptr) return DefWindowProcW(window, message, wparam, lparam);
    return answer_window_message(*self, message, wparam, lparam);
}

}  // namespace filesend::win32
