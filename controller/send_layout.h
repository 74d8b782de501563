#pragma once
// Where the send window's controls go, whatever draws them: the places and
// sizes as designed and the least client area that shows them all.

#include <array>

#include "controller/window_geometry.h"

namespace filesend {

// The controls of the window, in the Tab order of those that take the focus,
// then the ones that take none.
enum class SendPart {
    browse_button,
    send_button,
    cancel_button,
    file_name_edit,
    exit_button,
    port_edit,
    file_name_label,
    port_label,
    progress_bar,
    status_bar,
};
inline constexpr int kSendPartCount = 10;

// The top-left corner of the window's frame on the screen; never scaled.
inline constexpr PixelPoint kSendDesignWindowPlace{237, 312};
inline constexpr PixelSize kSendDesignClientSize{434, 138};

// Where each part goes in a client area of the given size. Every control
// keeps its place and size; the progress bar and the status bar follow the
// bottom edge and span the width. A label's width and height are those of
// its text, measured by the view; here they are the design's.
using SendPlaces = std::array<PixelRect, kSendPartCount>;  // indexed by SendPart
SendPlaces send_layout(PixelSize client, LayoutScale scale);

// The least client area that shows every control whole as scaled, with the
// margin right of the controls as wide as the one on their left, and as high
// as laid out, so that the progress bar covers none of them.
PixelSize send_minimum_client_size(LayoutScale scale);

}  // namespace filesend
