#pragma once
// The layout rule of both windows: every control keeps its designed place
// and size at the scale, and the progress bar and the status bar, the last
// two of a design's places, follow the client area's bottom edge and span its
// width.

#include <array>
#include <cstddef>
#include <span>

#include "controller/window_geometry.h"

namespace filesend {

// The bars' heights as designed, the same in both windows.
inline constexpr int kDesignProgressBarHeight = 16;
inline constexpr int kDesignStatusBarHeight = 19;

// Fills places, one for each of design's, for a client area of that size.
void lay_out_with_bottom_bars(std::span<const PixelRect> design, PixelSize client,
                              LayoutScale scale, std::span<PixelRect> places);

template <std::size_t Count>
std::array<PixelRect, Count> laid_out_with_bottom_bars(const std::array<PixelRect, Count>& design,
                                                       PixelSize client, LayoutScale scale) {
    std::array<PixelRect, Count> places{};
    lay_out_with_bottom_bars(design, client, scale, places);
    return places;
}

// The least client area that shows every control whole as scaled, with the
// margin right of the controls as wide as the one on their left, and as high
// as the designed client area scaled, so that the progress bar covers none
// of them.
PixelSize least_client_size(std::span<const PixelRect> design, PixelSize design_client,
                            LayoutScale scale);

}  // namespace filesend
