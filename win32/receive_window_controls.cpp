// The receive window's frame and controls: their classes, styles, fonts,
// places and sizes at the window's density.
#include "win32/receive_window.h"
// After <windows.h>, which it needs.
#include <commctrl.h>

#include "base/wide_text.h"
#include "controller/receive_texts.h"
#include "win32/tooltips.h"
#include "win32/window_frame.h"

namespace filesend::win32 {
namespace {

constexpr wchar_t kWindowClass[] = L"filesend.ReceiveWindow";
// The host box's drop-down shows this many senders before it scrolls.
constexpr int kDropDownRows = 8;

// In Tab order.
const ControlKind<ReceivePart> kControls[] = {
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
    // Takes the mouse (SS_NOTIFY), so that its tooltip shows the whole line.
    {ReceivePart::received_label, WC_STATICW, L"", SS_NOPREFIX | SS_NOTIFY, 0},
    // Read-only, so the digest can be selected and copied but not changed.
    {ReceivePart::sha256_edit, WC_EDITW, L"", WS_TABSTOP | ES_AUTOHSCROLL | ES_READONLY,
     WS_EX_CLIENTEDGE},
    // Named in the window's language once made.
    {ReceivePart::copy_button, WC_BUTTONW, L"", WS_TABSTOP | BS_PUSHBUTTON, 0},
    {ReceivePart::open_folder_button, WC_BUTTONW, L"", WS_TABSTOP | BS_PUSHBUTTON, 0},
    {ReceivePart::progress_bar, PROGRESS_CLASSW, L"", 0, 0},
    // Placed by the window, not by itself, so that it keeps its described height.
    {ReceivePart::status_bar, STATUSCLASSNAMEW, L"",
     SBARS_SIZEGRIP | CCS_NOPARENTALIGN | CCS_NORESIZE | CCS_NODIVIDER, 0},
};

bool is_label(ReceivePart part) {
    return part == ReceivePart::host_label || part == ReceivePart::port_label ||
           part == ReceivePart::folder_label || part == ReceivePart::received_label;
}

}  // namespace

void ReceiveWindow::create_window() {
    const HWND window = create_frame(kWindowClass, &WindowMessages::procedure<ReceiveWindow>,
                                     wide_from_utf8(kReceiveTitle), kReceiveDesignClientSize, this);
    dpi_ = GetDpiForWindow(window);
    const PixelPoint place = receive_window_place(dpi_scale(dpi_));
    SetWindowPos(window, nullptr, place.left, place.top, 0, 0,
                 SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

void ReceiveWindow::create_controls() {
    create_controls_of(window_.load(), kControls,
                       wide_from_utf8(ReceiveController::kInitialPortText), controls_);
    SetWindowTextW(control(ReceivePart::copy_button), wide_from_utf8(copy_button_label()).c_str());
    SetWindowTextW(control(ReceivePart::open_folder_button),
                   wide_from_utf8(open_folder_button_label()).c_str());
    SendMessageW(control(ReceivePart::sha256_edit), EM_SETCUEBANNER, TRUE,
                 reinterpret_cast<LPARAM>(L"SHA-256"));
    SendMessageW(control(ReceivePart::progress_bar), PBM_SETRANGE32, 0, 100);
    progress_max_ = 100;
    tooltips_ = create_tooltips(window_.load());
}

// The window's fonts at its density: the buttons take the window font, the
// labels and boxes the Big5 one, the status bar the system's (or, where
// that has no Chinese characters, the window font's face at its size).
void ReceiveWindow::apply_fonts() {
    fonts_ = control_fonts(dpi_);
    set_control_fonts(controls_, control(ReceivePart::status_bar),
                      control(ReceivePart::progress_bar), fonts_);
}

void ReceiveWindow::place_controls() {
    if (control(ReceivePart::status_bar) == nullptr) return;  // not all made yet
    const auto places = receive_layout(client_size(window_), dpi_scale(dpi_));
    for (std::size_t i = 0; i < places.size(); ++i) {
        PixelRect place = places[i];
        const auto part = static_cast<ReceivePart>(i);
        if (part == ReceivePart::received_label) show_received_line(place.width);
        // A label is as large as its text.
        if (is_label(part)) place = sized_to_text(controls_[i], fonts_.big5.get(), place);
        // A combo box's height takes in its drop-down list; the box itself
        // is as high as its font makes it.
        if (part == ReceivePart::host_box) place.height *= kDropDownRows;
        move_control(controls_[i], place);
    }
    show_status_parts();
}

// Narrower than this, a control would be cut off; lower than laid out, the
// progress bar would cover them.
void ReceiveWindow::on_min_max_info(MINMAXINFO& info) const {
    info.ptMinTrackSize = minimum_frame_size(window_, receive_minimum_client_size(dpi_scale(dpi_)));
}

}  // namespace filesend::win32
