// The window's frame and controls: their classes, styles, fonts, places and
// sizes at the window's density.
#include "win32/server_window.h"
// After <windows.h>, which it needs.
#include <commctrl.h>

#include <algorithm>
#include <stdexcept>

#include "base/wide_text.h"

namespace filesend::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"filesend.ServerWindow";
constexpr wchar_t kWindowCaption[] = L"文件傳輸---Server端";
constexpr DWORD kWindowStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr int kFirstControlId = 100;

struct ControlKind {
    Part part;
    const wchar_t* window_class;
    const wchar_t* text;
    DWORD style;
    DWORD extended_style;
};

// In Tab order: the system moves the focus through the controls in the
// order they were made.
const ControlKind kControls[] = {
    {Part::browse_button, WC_BUTTONW, L"瀏覽", WS_TABSTOP | BS_PUSHBUTTON, 0},
    {Part::send_button, WC_BUTTONW, L"傳送!", WS_TABSTOP | BS_PUSHBUTTON, 0},
    {Part::cancel_button, WC_BUTTONW, L"取消", WS_TABSTOP | BS_PUSHBUTTON, 0},
    {Part::file_name_edit, WC_EDITW, L"", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE},
    {Part::exit_button, WC_BUTTONW, L"退出", WS_TABSTOP | BS_PUSHBUTTON, 0},
    {Part::port_edit, WC_EDITW, nullptr, WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE},
    {Part::file_name_label, WC_STATICW, L"文件名稱：", SS_NOPREFIX, 0},
    {Part::port_label, WC_STATICW, L"端口：", SS_NOPREFIX, 0},
    {Part::progress_bar, PROGRESS_CLASSW, L"", 0, 0},
    // Placed by the window, not by itself, so that it keeps its described height.
    {Part::status_bar, STATUSCLASSNAMEW, L"",
     SBARS_SIZEGRIP | CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER, 0},
};

std::size_t index_of(Part part) { return static_cast<std::size_t>(part); }

void register_window_class(HINSTANCE instance, WNDPROC procedure) {
    WNDCLASSEXW window_class{};
    if (GetClassInfoExW(instance, kWindowClass, &window_class)) return;
    window_class.cbSize = sizeof window_class;
    window_class.lpfnWndProc = procedure;
    window_class.hInstance = instance;
    window_class.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    window_class.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    window_class.lpszClassName = kWindowClass;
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
            return FALSE;
        },
        reinterpret_cast<LONG_PTR>(&first));
    if (first == nullptr) return nullptr;
    return LoadIconW(instance, first);
}

// The frame's size around a client area at dpi.
SIZE frame_size(PixelSize client, unsigned dpi) {
    RECT frame{0, 0, client.width, client.height};
    AdjustWindowRectExForDpi(&frame, kWindowStyle, FALSE, 0, dpi);
    return {frame.right - frame.left, frame.bottom - frame.top};
}

SIZE text_extent(HWND control, HFONT font) {
    const std::wstring shown = window_text(control);
    const HDC context = GetDC(control);
    const HGDIOBJ old = SelectObject(context, font);
    SIZE extent{};
    GetTextExtentPoint32W(context, shown.c_str(), static_cast<int>(shown.size()), &extent);
    SelectObject(context, old);
    ReleaseDC(control, context);
    return extent;
}

}  // namespace

void ServerWindow::create_window() {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    register_window_class(instance, &window_procedure<ServerWindow>);
    const HWND window =
        CreateWindowExW(0, kWindowClass, kWindowCaption, kWindowStyle, kDesignWindowPlace.left,
                        kDesignWindowPlace.top, 0, 0, nullptr, nullptr, instance, this);
    if (window == nullptr) throw std::runtime_error("The window cannot be made");
    if (const HICON icon = program_icon(instance)) {
        SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
        SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    }
    dpi_ = GetDpiForWindow(window);
    const SIZE frame = frame_size(scaled(kDesignClientSize, dpi_scale(dpi_)), dpi_);
    SetWindowPos(window, nullptr, kDesignWindowPlace.left, kDesignWindowPlace.top, frame.cx,
                 frame.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

void ServerWindow::create_controls() {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    const std::wstring port_text = wide_from_utf8(WindowController::kInitialPortText);
    for (const ControlKind& kind : kControls) {
        const int id = kFirstControlId + static_cast<int>(kind.part);
        const HWND control =
            CreateWindowExW(kind.extended_style, kind.window_class,
                            kind.text != nullptr ? kind.text : port_text.c_str(),
                            WS_CHILD | WS_VISIBLE | kind.style, 0, 0, 0, 0, window_.load(),
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
        if (control == nullptr) throw std::runtime_error("A control of the window cannot be made");
        controls_[index_of(kind.part)] = control;
    }
    where_tip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                 WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0, 0, 0,
                                 window_.load(), nullptr, instance, nullptr);
    if (where_tip_ == nullptr) throw std::runtime_error("A control of the window cannot be made");
    // Wide enough for one address a line.
    SendMessageW(where_tip_, TTM_SETMAXTIPWIDTH, 0, 1000);
    TTTOOLINFOW tool = where_tool(control(Part::status_bar));
    tool.lpszText = every_address_.data();
    SendMessageW(where_tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    EnableWindow(control(Part::cancel_button), FALSE);
    SendMessageW(control(Part::progress_bar), PBM_SETRANGE32, 0, 100);
}

// The window's fonts at its density: the buttons take the window font, the
// labels and edit boxes the Big5 one, the status bar the system's (or, where
// that has no Chinese characters, the window font's face at its size).
void ServerWindow::apply_fonts() {
    window_font_ = window_font(dpi_);
    big5_font_ = big5_font(dpi_);
    status_font_ = status_font(dpi_);
    const auto set_font = [this](Part part, HFONT font) {
        SendMessageW(control(part), WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    };
    for (const Part part :
         {Part::browse_button, Part::send_button, Part::cancel_button, Part::exit_button}) {
        set_font(part, window_font_.get());
    }
    for (const Part part :
         {Part::file_name_edit, Part::port_edit, Part::file_name_label, Part::port_label}) {
        set_font(part, big5_font_.get());
    }
    set_font(Part::status_bar, status_font_.get());
}

void ServerWindow::place_controls() {
    if (control(Part::status_bar) == nullptr) return;  // not all made yet
    RECT client{};
    GetClientRect(window_, &client);
    const auto places = layout({client.right, client.bottom}, dpi_scale(dpi_));
    for (std::size_t i = 0; i < places.size(); ++i) {
        PixelRect place = places[i];
        const auto part = static_cast<Part>(i);
        // A label is as large as its text.
        if (part == Part::file_name_label || part == Part::port_label) {
            const SIZE text = text_extent(controls_[i], big5_font_.get());
            place.width = text.cx;
            place.height = text.cy;
        }
        MoveWindow(controls_[i], place.left, place.top, place.width, place.height, TRUE);
    }
    show_status_parts();
}

// At its described place the window may hang off a small or scaled screen:
// then it is moved, never shrunk, until all of it shows.
void ServerWindow::place_on_work_area() {
    RECT frame{};
    GetWindowRect(window_, &frame);
    MONITORINFO monitor{};
    monitor.cbSize = sizeof monitor;
    GetMonitorInfoW(MonitorFromRect(&frame, MONITOR_DEFAULTTONEAREST), &monitor);
    const RECT& area = monitor.rcWork;
    const PixelRect inside =
        moved_inside({frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top},
                     {area.left, area.top, area.right - area.left, area.bottom - area.top});
    if (inside.left != frame.left || inside.top != frame.top) {
        SetWindowPos(window_, nullptr, inside.left, inside.top, 0, 0,
                     SWP_NOZORDER | SWP_NOSIZE | SWP_NOACTIVATE);
    }
}

// Narrower than this, a control would be cut off (the margin right of the
// controls matches the one on the left); lower than laid out, the progress
// bar would cover them.
void ServerWindow::on_min_max_info(MINMAXINFO& info) const {
    // The borders are the system's, drawn at the window's density as it knows it.
    const SIZE frame = frame_size(minimum_client_size(dpi_scale(dpi_)), GetDpiForWindow(window_));
    info.ptMinTrackSize = {frame.cx, frame.cy};
}

}  // namespace filesend::win32
