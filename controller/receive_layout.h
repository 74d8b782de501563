#pragma once
// Where the receive window's controls go, on the same 12 px design grid and
// with the same scaling rule as the send window (window_geometry.h).

#include <array>

#include "controller/window_geometry.h"

namespace filesend {

// The receive window's controls, in the Tab order of those that take the
// focus, then the ones that take none.
enum class ReceivePart {
    host_box,
    port_edit,
    folder_edit,
    browse_button,
    receive_button,
    cancel_button,
    exit_button,
    sha256_edit,
    copy_button,
    open_folder_button,
    host_label,
    port_label,
    folder_label,
    received_label,
    progress_bar,
    status_bar,
};
inline constexpr int kReceivePartCount = 16;

inline constexpr PixelSize kReceiveDesignClientSize{434, 250};

using ReceivePlaces = std::array<PixelRect, kReceivePartCount>;  // indexed by ReceivePart

// Where each part goes in a client area of the given size: every control
// keeps its place and size; the progress bar and the status bar follow the
// bottom edge and span the width.
ReceivePlaces receive_layout(PixelSize client, LayoutScale scale);

// Where the receive window's frame opens: right of where the send window's
// opens, with room for both frames' borders and a gap, so that both show
// side by side (a screen too small for that moves it back onto itself).
PixelPoint receive_window_place(LayoutScale scale);

// The least client area that shows every control whole as scaled, with the
// margin right of the controls as wide as the one on their left.
PixelSize receive_minimum_client_size(LayoutScale scale);

}  // namespace filesend
