/*
 * Builds a top-level window whose client area, not its outer frame, gets the wanted size at the
 * window's own density. Creation registers the class, makes the window without a size, reads its
 * density and only then sizes it. The same border arithmetic gives the smallest drag size, while
 * the two moving functions act on a window that already exists.
 */
#include "win32/window_frame.h"

#include <stdexcept>

namespace filesend::win32 {
namespace {

// Window creation and frame_size() must use the same style, or the borders computed would not be
// those drawn. It lacks WS_VISIBLE, so the window stays hidden until it is shown.
constexpr DWORD kWindowStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;

void register_window_class(HINSTANCE instance, const wchar_t* class_name, WNDPROC procedure) {
    WNDCLASSEXW window_class{};
    // A class already registered keeps its first procedure; the one passed now is ignored.
    if (GetClassInfoExW(instance, class_name, &window_class)) return;
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = instance;
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    // A class background given as a system colour is the colour's index plus one.
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    window_class.lpszClassName = class_name;
    if (RegisterClassExW(&window_class) == 0) {
        throw std::runtime_error("The window class cannot be registered");
    }
}

// The first icon the program carries, if any.
HICON program_icon(HINSTANCE instance) {
    LPWSTR first = nullptr;
    EnumResourceNamesW(
        instance, RT_GROUP_ICON,
        [](HMODULE, LPCWSTR, LPWSTR name, LONG_PTR found) -> BOOL {
            *reinterpret_cast<LPWSTR*>(found) = name;
            // Ends the enumeration, so the first name stays; with no icon group, first stays null.
            return FALSE;
        },
        reinterpret_cast<LONG_PTR>(&first));
    if (first == nullptr) return nullptr;
    return LoadIconW(instance, first);
}

// The frame's size around a client area at dpi.
SIZE frame_size(PixelSize client, unsigned dpi) {
    // The adjustment moves left and top below zero, so the size is the difference of the edges.
    RECT frame{0, 0, client.width, client.height};
    AdjustWindowRectExForDpi(&frame, kWindowStyle, FALSE, 0, dpi);
    return {frame.right - frame.left, frame.bottom - frame.top};
}

}  // namespace

HWND create_frame(const wchar_t* class_name, WNDPROC procedure, const std::wstring& title,
                  PixelSize design_client, void* self) {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    register_window_class(instance, class_name, procedure);
    // The procedure already gets messages, WM_NCCREATE with self among them, before this call
    // returns. The size is left at 0 by 0 because the density is known only once the window
    // exists.
    const HWND window =
        CreateWindowExW(0, class_name, title.c_str(), kWindowStyle, kSendDesignWindowPlace.left,
                        kSendDesignWindowPlace.top, 0, 0, nullptr, nullptr, instance, self);
    if (window == nullptr) throw std::runtime_error("The window cannot be made");
    if (const HICON icon = program_icon(instance)) {
        SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
        SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    }
    const unsigned dpi = GetDpiForWindow(window);
    const SIZE frame = frame_size(scaled(design_client, dpi_scale(dpi)), dpi);
    // The resize sends WM_SIZE, so the procedure must cope with it before the caller has the
    // handle.
    SetWindowPos(window, nullptr, kSendDesignWindowPlace.left, kSendDesignWindowPlace.top, frame.cx,
                 frame.cy, SWP_NOZORDER | SWP_NOACTIVATE);
    return window;
}

void move_onto_work_area(HWND window) {
    RECT frame{};
    GetWindowRect(window, &frame);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    // The nearest monitor is taken, so even a frame wholly off every screen gets a work area.
    GetMonitorInfoW(MonitorFromRect(&frame, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& area = monitor.rcWork;
    const PixelRect inside =
        moved_inside({frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top},
                     {area.left, area.top, area.right - area.left, area.bottom - area.top});
    if (inside.left != frame.left || inside.top != frame.top) {
        SetWindowPos(window, nullptr, inside.left, inside.top, 0, 0,
                     SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

POINT minimum_frame_size(HWND window, PixelSize minimum_client) {
    const SIZE frame = frame_size(minimum_client, GetDpiForWindow(window));
    return {frame.cx, frame.cy};
}

void move_to_suggested_place(HWND window, const RECT& suggested) {
    SetWindowPos(window, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
}

}  // namespace filesend::win32
