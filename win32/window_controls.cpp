/*
 * Wraps the system calls both windows need for their controls: making them, giving them fonts,
 * measuring, placing and filling them, and reading a drop. Controls are made without a size, so a
 * window has to place them with move_control before they can be seen. Apart from the caller's
 * shown_max nothing is remembered between calls; texts are compared with what the control itself
 * holds.
 */
#include "win32/window_controls.h"

// After <windows.h>, which it needs.
#include <commctrl.h>

#include <stdexcept>
#include <utility>

namespace filesend::win32 {
namespace {

constexpr int kFirstControlId = 100;

}  // namespace

HWND create_control(HWND parent, int part, const wchar_t* window_class, const wchar_t* text,
                    DWORD style, DWORD extended_style) {
    // Position and size are 0 until the layout places the control. The id is the part's number
    // above kFirstControlId: part 3 gets 103.
    const HWND control = CreateWindowExW(
        extended_style, window_class, text, WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0, parent,
        reinterpret_cast<HMENU>(static_cast<INT_PTR>(kFirstControlId + part)),
        GetModuleHandleW(nullptr), nullptr);
    if (control == nullptr) throw std::runtime_error("A control of the window cannot be made");
    return control;
}

ControlFonts control_fonts(unsigned dpi) {
    return {.window = window_font(dpi), .big5 = big5_font(dpi), .status = status_font(dpi)};
}

void set_control_fonts(std::span<const HWND> controls, HWND status_bar, HWND progress_bar,
                       const ControlFonts& fonts) {
    for (const HWND each : controls) {
        if (each == progress_bar) continue;
        wchar_t name[32] = {};
        GetClassNameW(each, name, 32);
        // Big5 is the default, which the status bar and the buttons replace; a button is known by
        // its window class, as the controls come without their parts.
        HFONT font = fonts.big5.get();
        if (each == status_bar) font = fonts.status.get();
        if (std::wstring_view(name) == WC_BUTTONW) font = fonts.window.get();
        // WM_SETFONT hands over no ownership: fonts must outlive the controls' use of them, so at
        // a new density the new ones are set before the old are freed.
        SendMessageW(each, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    }
}

PixelSize client_size(HWND window) {
    RECT client{};
    GetClientRect(window, &client);
    // A client area starts at 0, 0, so its right and bottom are its width and height.
    return {client.right, client.bottom};
}

SIZE text_extent(HWND window, HFONT font, std::wstring_view text) {
    const HDC context = GetDC(window);
    const HGDIOBJ old = SelectObject(context, font);
    SIZE extent{};
    GetTextExtentPoint32W(context, text.data(), static_cast<int>(text.size()), &extent);
    // The context gets its former font back before it is released, so that font is not left
    // selected in it.
    SelectObject(context, old);
    ReleaseDC(window, context);
    return extent;
}

PixelRect sized_to_text(HWND label, HFONT font, PixelRect place) {
    const SIZE text = text_extent(label, font, window_text(label));
    place.width = text.cx;
    place.height = text.cy;
    return place;
}

void move_control(HWND control, const PixelRect& place) {
    MoveWindow(control, place.left, place.top, place.width, place.height, TRUE);
}

std::wstring window_text(HWND window) {
    // One more for the null. The length may be reported larger than the text is, so the count
    // GetWindowTextW returns sets the final size.
    std::wstring text(static_cast<std::size_t>(GetWindowTextLengthW(window)) + 1, L'\0');
    text.resize(static_cast<std::size_t>(
        GetWindowTextW(window, text.data(), static_cast<int>(text.size()))));
    return text;
}

void set_text_if_changed(HWND control, const std::wstring& text) {
    if (window_text(control) != text) SetWindowTextW(control, text.c_str());
}

void show_progress(HWND bar, std::int32_t& shown_max, std::int32_t max, std::int32_t position) {
    // shown_max takes the new value in the same step. Starting at -1, it differs from any maximum
    // of 0 or more, so the first call sets the range.
    if (std::exchange(shown_max, max) != max) SendMessageW(bar, PBM_SETRANGE32, 0, max);
    SendMessageW(bar, PBM_SETPOS, static_cast<WPARAM>(position), 0);
}

DroppedItems dropped_items(HDROP drop) {
    DroppedItems items;
    // The index 0xFFFFFFFF asks for the number of paths instead of a path.
    const UINT count = DragQueryFileW(drop, 0xFFFFFFFF, nullptr, 0);
    for (UINT i = 0; i < count; ++i) {
        // Without a buffer the call returns the length without the null, hence the 1 added.
        std::wstring path(DragQueryFileW(drop, i, nullptr, 0) + 1u, L'\0');
        path.resize(DragQueryFileW(drop, i, path.data(), static_cast<UINT>(path.size())));
        items.push_back(utf8_from_wide(path));
    }
    // Frees the drop's memory, so it comes after the last path is read, and the caller must not
    // use drop again.
    DragFinish(drop);
    return items;
}

}  // namespace filesend::win32
