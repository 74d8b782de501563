#pragma once
// What the send and the receive window hold alike: the window's handle, its
// density, its controls by part, their fonts and the progress bar's range as
// last set; what they answer alike about them; and the refresh request a
// worker thread posts.

#include <windows.h>

#include <array>
#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>

#include "controller/window_geometry.h"
#include "win32/status_bar.h"
#include "win32/window_controls.h"

namespace filesend::win32 {

template <typename Part, std::size_t kParts>
class WindowBase {
public:
    // The message a worker thread's refresh request becomes; wParam holds
    // the delay in milliseconds.
    static constexpr UINT kRefreshMessage = WM_APP + 1;

    HWND handle() const { return window_.load(); }
    HWND control(Part part) const { return controls_[static_cast<std::size_t>(part)]; }
    // The pixels per inch the window is laid out for.
    unsigned dpi() const { return dpi_; }
    // What the status bar's first part shows.
    std::wstring status_text() const { return status_part_text(control(Part::status_bar), 0); }
    // Whether the window has been destroyed (closed).
    bool closed() const { return window_.load() == nullptr; }

    WindowBase(const WindowBase&) = delete;
    WindowBase& operator=(const WindowBase&) = delete;

protected:
    WindowBase() = default;
    ~WindowBase() = default;

    // Shows the window and gives first the focus.
    void show_with_focus(int show_command, Part first) {
        ShowWindow(window_, show_command);
        SetFocus(control(first));
    }

    // Any thread: posts, never sends, so that a worker thread never waits
    // for the window's thread; the window's thread then waits out the delay.
    void post_refresh(std::chrono::milliseconds delay) {
        if (refresh_posted_.exchange(true)) return;
        const HWND window = window_.load();
        if (window == nullptr ||
            !PostMessageW(window, kRefreshMessage, static_cast<WPARAM>(delay.count()), 0)) {
            refresh_posted_ = false;
        }
    }

    // Cleared when the window is destroyed; read by worker threads.
    std::atomic<HWND> window_{nullptr};
    unsigned dpi_ = kDesignDpi;
    std::array<HWND, kParts> controls_{};
    ControlFonts fonts_;
    std::int32_t progress_max_ = -1;  // as last set on the bar
    // Set while a refresh message is queued, so that at most one is.
    std::atomic<bool> refresh_posted_{false};
};

}  // namespace filesend::win32
