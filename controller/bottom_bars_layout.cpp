/*
 * Scales a design's places, then pins its last two, progress bar and status bar, to the bottom of
 * the client area. The least client size comes from the other controls alone, as the bars stretch
 * to any width.
 */
#include "controller/bottom_bars_layout.h"

#include <algorithm>

namespace filesend {
namespace {

constexpr std::size_t kBarCount = 2;

}  // namespace

void lay_out_with_bottom_bars(std::span<const PixelRect> design, PixelSize client,
                              LayoutScale scale, std::span<PixelRect> places) {
    std::ranges::transform(design, places.begin(),
                           [scale](const PixelRect& place) { return scaled(place, scale); });
    // Needs a design of at least two places, and places as long as the design.
    PixelRect& progress = places[places.size() - kBarCount];
    PixelRect& status = places.back();
    status.width = client.width;
    // The status bar goes first, since the progress bar sits on its top: a client height of 400
    // with bars 19 and 16 high gives tops 381 and 365.
    status.top = client.height - status.height;
    progress.width = client.width;
    progress.top = status.top - progress.height;
}

PixelSize least_client_size(std::span<const PixelRect> design, PixelSize design_client,
                            LayoutScale scale) {
    const PixelSize client = scaled(design_client, scale);
    int left = client.width;
    int right = 0;
    for (const PixelRect& designed : design.first(design.size() - kBarCount)) {
        const PixelRect place = scaled(designed, scale);
        left = std::min(left, place.left);
        right = std::max(right, place.left + place.width);
    }
    // Controls spanning 10 to 310 give 320, the left margin repeated on the right.
    return {right + left, client.height};
}

}  // namespace filesend
