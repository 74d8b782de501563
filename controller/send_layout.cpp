#include "controller/send_layout.h"

#include "controller/bottom_bars_layout.h"

namespace filesend {
namespace {

// Indexed by SendPart; the bars' tops and widths are set from the client area.
constexpr SendPlaces kDesignPlaces{{
    {336, 24, 75, 25},  // browse_button
    {88, 72, 75, 25},   // send_button
    {176, 72, 75, 25},  // cancel_button
    {16, 24, 305, 20},  // file_name_edit
    {336, 72, 75, 25},  // exit_button
    {16, 72, 57, 20},   // port_edit
    {16, 8, 60, 12},    // file_name_label
    {16, 56, 36, 12},   // port_label
    {0, 103, 434, kDesignProgressBarHeight},
    {0, 119, 434, kDesignStatusBarHeight},
}};
static_assert(static_cast<int>(SendPart::status_bar) == kSendPartCount - 1 &&
                  static_cast<int>(SendPart::progress_bar) == kSendPartCount - 2,
              "the bars are the last two parts");

}  // namespace

SendPlaces send_layout(PixelSize client, LayoutScale scale) {
    return laid_out_with_bottom_bars(kDesignPlaces, client, scale);
}

PixelSize send_minimum_client_size(LayoutScale scale) {
    return least_client_size(kDesignPlaces, kSendDesignClientSize, scale);
}

}  // namespace filesend
