// The window's frame and controls: their classes, styles, fonts, places and
// sizes at the window's density.
#include "win32/send_window.h"
// After <windows.h>, which it needs.
#include <commctrl.h>

#include <stdexcept>

#include "base/wide_text.h"
#include "win32/window_frame.h"

namespace filesend::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"filesend.SendWindow";
constexpr wchar_t kWindowCaption[] = L"文件傳輸---Server端";

// In Tab order.
const ControlKind<SendPart> kControls[] = {
    {SendPart::browse_button, WC_BUTTONW, L"瀏覽", WS_TABSTOP | BS_PUSHBUTTON, 0},
    {SendPart::send_button, WC_BUTTONW, L"傳送!", WS_TABSTOP | BS_PUSHBUTTON, 0},
    {SendPart::cancel_button, WC_BUTTONW, L"取消", WS_TABSTOP | BS_PUSHBUTTON, 0},
    {SendPart::file_name_edit, WC_EDITW, L"", WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE},
    {SendPart::exit_button, WC_BUTTONW, L"退出", WS_TABSTOP | BS_PUSHBUTTON, 0},
    {SendPart::port_edit, WC_EDITW, nullptr, WS_TABSTOP | ES_AUTOHSCROLL, WS_EX_CLIENTEDGE},
    {SendPart::file_name_label, WC_STATICW, L"文件名稱：", SS_NOPREFIX, 0},
    {SendPart::port_label, WC_STATICW, L"端口：", SS_NOPREFIX, 0},
    {SendPart::progress_bar, PROGRESS_CLASSW, L"", 0, 0},
    // Placed by the window, not by itself, so that it keeps its described height.
    {SendPart::status_bar, STATUSCLASSNAMEW, L"",
     SBARS_SIZEGRIP | CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER, 0},
};

}  // namespace

void SendWindow::create_window() {
    const HWND window = create_frame(kWindowClass, &WindowMessages::procedure<SendWindow>,
                                     kWindowCaption, kSendDesignClientSize, this);
    dpi_ = GetDpiForWindow(window);
}

void SendWindow::create_controls() {
    create_controls_of(window_.load(), kControls, wide_from_utf8(SendController::kInitialPortText),
                       controls_);
    where_tip_ = CreateWindowExW(WS_EX_TOPMOST, TOOLTIPS_CLASSW, nullptr,
                                 WS_POPUP | TTS_ALWAYSTIP | TTS_NOPREFIX, 0, 0, 0, 0,
                                 window_.load(), nullptr, GetModuleHandleW(nullptr), nullptr);
    if (where_tip_ == nullptr) throw std::runtime_error("A control of the window cannot be made");
    // Wide enough for one address a line.
    SendMessageW(where_tip_, TTM_SETMAXTIPWIDTH, 0, 1000);
    TTTOOLINFOW tool = where_tool(control(SendPart::status_bar));
    tool.lpszText = every_address_.data();
    SendMessageW(where_tip_, TTM_ADDTOOLW, 0, reinterpret_cast<LPARAM>(&tool));
    EnableWindow(control(SendPart::cancel_button), FALSE);
    SendMessageW(control(SendPart::progress_bar), PBM_SETRANGE32, 0, 100);
}

// The window's fonts at its density: the buttons take the window font, the
// labels and edit boxes the Big5 one, the status bar the system's (or, where
// that has no Chinese characters, the window font's face at its size).
void SendWindow::apply_fonts() {
    fonts_ = control_fonts(dpi_);
    set_control_fonts(controls_, control(SendPart::status_bar), control(SendPart::progress_bar),
                      fonts_);
}

void SendWindow::place_controls() {
    if (control(SendPart::status_bar) == nullptr) return;  // not all made yet
    const auto places = send_layout(client_size(window_), dpi_scale(dpi_));
    for (std::size_t i = 0; i < places.size(); ++i) {
        const auto part = static_cast<SendPart>(i);
        // A label is as large as its text.
        const bool label = part == SendPart::file_name_label || part == SendPart::port_label;
        move_control(controls_[i],
                     label ? sized_to_text(controls_[i], fonts_.big5.get(), places[i]) : places[i]);
    }
    show_status_parts();
}

// Narrower than this, a control would be cut off (the margin right of the
// controls matches the one on the left); lower than laid out, the progress
// bar would cover them.
void SendWindow::on_min_max_info(MINMAXINFO& info) const {
    info.ptMinTrackSize = minimum_frame_size(window_, send_minimum_client_size(dpi_scale(dpi_)));
}

}  // namespace filesend::win32
