// The receive window's frame and controls: their classes, styles, fonts,
// places and sizes at the window's density.
#include "win32/receive_window.h"
// After <windows.h>, which it needs.
#include <commctrl.h>

#include <stdexcept>

#include "base/wide_text.h"
#include "controller/receive_texts.h"

namespace filesend::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"filesend.ReceiveWindow";
constexpr DWORD kWindowStyle = WS_OVERLAPPEDWINDOW | WS_CLIPCHILDREN;
constexpr int kFirstControlId = 100;
// The host box's drop-down shows this many senders before it scrolls.
constexpr int kDropDownRows = 8;

struct ControlKind {
    ReceivePart part;
    const wchar_t* window_class;
    const wchar_t* text;
    DWORD style;
    DWORD extended_style;
};

// In Tab order: the system moves the focus through the controls in the
// order they were made.
const ControlKind kControls[] = {
    {ReceivePart::host_label, WC_STATICW, L"主機：", SS_NOPREFIX, 0},
    {ReceivePart::host_box, WC_COMBOBOXW, L"",
     WS_TABSTOP | WS_VSCROLL | CBS_DROPDOWN | CBS_AUTOHSCROLL, 0},
    {ReceivePart::port_label, WC_STATICW, L"端口：", SS_NOPREFIX, 0},
    {ReceivePart::port_edit, WC_EDITW, nullptr, WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE},
    {ReceivePart::folder_label, WC_STATICW, L"保存到：", SS_NOPREFIX, 0},
    {ReceivePart::folder_edit, WC_EDITW, L"", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE},
    {ReceivePart::browse_button, WC_BUTTONW, L"瀏覽", WS_TABSTOP | BS_PUSHBUTTON, 0},
    {ReceivePart::receive_button, WC_BUTTONW, L"接收!", WS_TABSTOP | BS_PUSHBUTTON, 0},
    {ReceivePart::cancel_button, WC_BUTTONW, L"取消", WS_TABSTOP | BS_PUSHBUTTON, 0},
    {ReceivePart::exit_button, WC_BUTTONW, L"退出", WS_TABSTOP | BS_PUSHBUTTON, 0},
    {ReceivePart::received_label, WC_STATICW, L"", SS_NOPREFIX, 0},
    // Read-only, so the digest can be selected and copied but not changed.
    {ReceivePart::sha256_edit, WC_EDITW, L"", WS_TABSTOP | ES_AUTOHSCROLL | ES_READONLY,
     WS_EX_CLIENTEDGE},
    {ReceivePart::copy_button, WC_BUTTONW, L"複製", WS_TABSTOP | BS_PUSHBUTTON, 0},
    {ReceivePart::open_folder_button, WC_BUTTONW, L"打開目錄", WS_TABSTOP | BS_PUSHBUTTON, 0},
    {ReceivePart::progress_bar, PROGRESS_CLASSW, L"", 0, 0},
    // Placed by the window, not by itself, so that it keeps its described height.
    {ReceivePart::status_bar, STATUSCLASSNAMEW, L"",
     SBARS_SIZEGRIP | CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER, 0},
};

bool is_label(ReceivePart part) {
    return part == ReceivePart::host_label || part == ReceivePart::port_label ||
           part == ReceivePart::folder_label || part == ReceivePart::received_label;
}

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
    std::wstring shown(static_cast<std::size_t>(GetWindowTextLengthW(control)) + 1, L'\0');
    shown.resize(static_cast<std::size_t>(
        GetWindowTextW(control, shown.data(), static_cast<int>(shown.size()))));
    const HDC context = GetDC(control);
    const HGDIOBJ old = SelectObject(context, font);
    SIZE extent{};
    GetTextExtentPoint32W(context, shown.c_str(), static_cast<int>(shown.size()), &extent);
    SelectObject(context, old);
    ReleaseDC(control, context);
    return extent;
}

}  // namespace

void ReceiveWindow::create_window() {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    register_window_class(instance, &window_procedure<ReceiveWindow>);
    const std::wstring title = wide_from_utf8(kReceiveTitle);
    const HWND window =
        CreateWindowExW(0, kWindowClass, title.c_str(), kWindowStyle, kDesignWindowPlace.left,
                        kDesignWindowPlace.top, 0, 0, nullptr, nullptr, instance, this);
    if (window == nullptr) throw std::runtime_error("The window cannot be made");
    if (const HICON icon = program_icon(instance)) {
        SendMessageW(window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(icon));
        SendMessageW(window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(icon));
    }
    dpi_ = GetDpiForWindow(window);
    const SIZE frame = frame_size(scaled(kReceiveDesignClientSize, dpi_scale(dpi_)), dpi_);
    SetWindowPos(window, nullptr, kDesignWindowPlace.left, kDesignWindowPlace.top, frame.cx,
                 frame.cy, SWP_NOZORDER | SWP_NOACTIVATE);
}

void ReceiveWindow::create_controls() {
    const HINSTANCE instance = GetModuleHandleW(nullptr);
    const std::wstring port_text = wide_from_utf8(ReceiveController::kInitialPortText);
    for (const ControlKind& kind : kControls) {
        const int id = kFirstControlId + static_cast<int>(kind.part);
        const HWND control =
            CreateWindowExW(kind.extended_style, kind.window_class,
                            kind.text != nullptr ? kind.text : port_text.c_str(),
                            WS_CHILD | WS_VISIBLE | kind.style, 0, 0, 0, 0, window_.load(),
                            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), instance, nullptr);
        if (control == nullptr) throw std::runtime_error("A control of the window cannot be made");
        controls_[static_cast<std::size_t>(kind.part)] = control;
    }
    SendMessageW(control(ReceivePart::sha256_edit), EM_SETCUEBANNER, TRUE,
                 reinterpret_cast<LPARAM>(L"SHA-256"));
    SendMessageW(control(ReceivePart::progress_bar), PBM_SETRANGE32, 0, 100);
    progress_max_ = 100;
}

// The window's fonts at its density: the buttons take the window font, the
// labels and boxes the Big5 one, the status bar the system's (or, where
// that has no Chinese characters, the window font's face at its size).
void ReceiveWindow::apply_fonts() {
    window_font_ = window_font(dpi_);
    big5_font_ = big5_font(dpi_);
    status_font_ = status_font(dpi_);
    for (std::size_t i = 0; i < controls_.size(); ++i) {
        const auto part = static_cast<ReceivePart>(i);
        const HWND each = controls_[i];
        wchar_t name[32] = {};
        GetClassNameW(each, name, 32);
        HFONT font = big5_font_.get();
        if (part == ReceivePart::status_bar) font = status_font_.get();
        if (std::wstring_view(name) == WC_BUTTONW) font = window_font_.get();
        if (part == ReceivePart::progress_bar) continue;
        SendMessageW(each, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
}

void ReceiveWindow::place_controls() {
    if (control(ReceivePart::status_bar) == nullptr) return;  // not all made yet
    RECT client{};
    GetClientRect(window_, &client);
    const auto places = receive_layout({client.right, client.bottom}, dpi_scale(dpi_));
    for (std::size_t i = 0; i < places.size(); ++i) {
        PixelRect place = places[i];
        const auto part = static_cast<ReceivePart>(i);
        // A label is as large as its text.
        if (is_label(part)) {
            const SIZE text = text_extent(controls_[i], big5_font_.get());
            place.width = text.cx;
            place.height = text.cy;
        }
        // A combo box's height takes in its drop-down list; the box itself
        // is as high as its font makes it.
        if (part == ReceivePart::host_box) place.height *= kDropDownRows;
        MoveWindow(controls_[i], place.left, place.top, place.width, place.height, TRUE);
    }
    show_status_parts();
}

// At its described place the window may hang off a small or scaled screen:
// then it is moved, never shrunk, until all of it shows.
void ReceiveWindow::place_on_work_area() {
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

// Narrower than this, a control would be cut off; lower than laid out, the
// progress bar would cover them.
void ReceiveWindow::on_min_max_info(MINMAXINFO& info) const {
    const SIZE frame =
        frame_size(receive_minimum_client_size(dpi_scale(dpi_)), GetDpiForWindow(window_));
    info.ptMinTrackSize = {frame.cx, frame.cy};
}

}  // namespace filesend::win32
