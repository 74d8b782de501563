#include "controller/receive_layout.h"

#include "controller/bottom_bars_layout.h"
#include "controller/send_layout.h"

namespace filesend {
namespace {

// Indexed by ReceivePart; the bars' tops and widths are set from the client
// area. Three rows of boxes and buttons as in the send window (a label
// above each box, 48 px from one row to the next, the buttons' right column
// at 336), then the received file: its name and size, its digest across the
// whole width so that all 64 digits show, and the copy and folder buttons
// below it.
constexpr ReceivePlaces kDesignPlaces{{
    {16, 24, 217, 20},   // host_box
    {248, 24, 73, 20},   // port_edit
    {16, 72, 305, 20},   // folder_edit
    {336, 72, 75, 25},   // browse_button
    {16, 104, 75, 25},   // receive_button
    {104, 104, 75, 25},  // cancel_button
    {336, 104, 75, 25},  // exit_button
    {16, 152, 395, 20},  // sha256_edit
    {248, 184, 75, 25},  // copy_button
    {336, 184, 75, 25},  // open_folder_button
    {16, 8, 36, 12},     // host_label
    {248, 8, 36, 12},    // port_label
    {16, 56, 48, 12},    // folder_label
    {16, 136, 395, 12},  // received_label
    {0, 215, 434, kDesignProgressBarHeight},
    {0, 231, 434, kDesignStatusBarHeight},
}};
static_assert(static_cast<int>(ReceivePart::status_bar) == kReceivePartCount - 1 &&
                  static_cast<int>(ReceivePart::progress_bar) == kReceivePartCount - 2,
              "the bars are the last two parts");

}  // namespace

ReceivePlaces receive_layout(PixelSize client, LayoutScale scale) {
    return laid_out_with_bottom_bars(kDesignPlaces, client, scale);
}

PixelPoint receive_window_place(LayoutScale scale) {
    // Both frames' side borders and the gap between them, as designed.
    constexpr int kFramesAndGap = 36;
    return {
        kSendDesignWindowPlace.left + scaled(kSendDesignClientSize.width + kFramesAndGap, scale),
        kSendDesignWindowPlace.top};
}

PixelSize receive_minimum_client_size(LayoutScale scale) {
    return least_client_size(kDesignPlaces, kReceiveDesignClientSize, scale);
}

}  // namespace filesend
