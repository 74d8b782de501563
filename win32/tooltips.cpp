/*
 * Keeps the texts one tooltip control shows over a window's controls. The tooltip itself holds the
 * list of tools: set_tooltip asks it whether a control is known and then adds, updates or deletes,
 * and tooltip_of reads the text back. All of them name a control by the same tool_of, so no table
 * is kept here.
 */
#include "win32/tooltips.h"

// After <windows.h>, which it needs.
#include <commctrl.h>

#include <stdexcept>

namespace filesend::win32 {
namespace {

// A control's tool: the control is the tool, and the tooltip watches its
// mouse messages itself.
TOOLINFOW tool_of(HWND control) {
    TOOLINFOW tool{};
    tool.cbSize = sizeof tool;
    tool.uFlags = TTF_IDISHWND | TTF_SUBCLASS;
    tool.hwnd = GetParent(control);
    // With TTF_IDISHWND the id is the control's handle; together with the parent it identifies the
    // tool, so both must be the same in every message.
    tool.uId = reinterpret_cast<UINT_PTR>(control);
    return tool;
}

}  // namespace

HWND create_tooltips(HWND owner) {
    const HWND tooltips = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                          WS_POPUP | TTS_NOPREFIX | TTS_ALWAYSTIP, CW_USEDEFAULT,
                                          CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, owner,
                                          nullptr, GetModuleHandleW(nullptr), nullptr);
    if (tooltips == nullptr) throw std::runtime_error("The window's tooltips cannot be made");
    return tooltips;
}

void set_tooltip(HWND tooltips, HWND control, const std::wstring& text) {
    TOOLINFOW tool = tool_of(control);
    const bool known =
        SendMessageW(tooltips, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tool)) != FALSE;
    // TTM_GETTOOLINFOW filled the struct with the stored tool, so it is built afresh before the
    // next message.
    tool = tool_of(control);
    if (text.empty()) {
        // Deleting the tool, not blanking its text, makes a later text go through TTM_ADDTOOLW
        // again.
        if (known) SendMessageW(tooltips, TTM_DELTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
        return;
    }
    tool.lpszText = const_cast<wchar_t*>(text.c_str());
    SendMessageW(tooltips, known ? TTM_UPDATETIPTEXTW : TTM_ADDTOOLW, 0,
                 reinterpret_cast<LPARAM>(&tool));
}

std::wstring tooltip_of(HWND tooltips, HWND control) {
    // The longest a tooltip's text may be.
    std::wstring text(INFOTIPSIZE, L'\0');
    TOOLINFOW tool = tool_of(control);
    if (SendMessageW(tooltips, TTM_GETTOOLINFOW, 0, reinterpret_cast<LPARAM>(&tool)) == FALSE) {
        return {};
    }
    tool = tool_of(control);
    tool.lpszText = text.data();
    // wParam bounds what is copied into the buffer; the text is then cut at its first null.
    SendMessageW(tooltips, TTM_GETTEXTW, text.size(), reinterpret_cast<LPARAM>(&tool));
    text.resize(wcsnlen(text.c_str(), text.size()));
    return text;
}

}  // namespace filesend::win32
