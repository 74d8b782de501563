/*
 * Places the window's controls for a given client area and scale. layout scales the design table,
 * then pins the two bars to the bottom edge; minimum_client_size runs layout on the scaled design
 * size and measures the controls it gets back. The scaling functions and moved_inside are plain
 * arithmetic without shared state.
 */
#include "controller/window_layout.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace filesend {
namespace {

constexpr int kProgressBarHeight = 16;
constexpr int kStatusBarHeight = 19;

// Indexed by Part; the bars' tops and widths are set from the client area.
constexpr LayoutPlaces kDesignPlaces{{
    {336, 24, 75, 25},  // browse_button
    {88, 72, 75, 25},   // send_button
    {176, 72, 75, 25},  // cancel_button
    {16, 24, 305, 20},  // file_name_edit
    {336, 72, 75, 25},  // exit_button
    {16, 72, 57, 20},   // port_edit
    {16, 8, 60, 12},    // file_name_label
    {16, 56, 36, 12},   // port_label
    {0, 103, 434, kProgressBarHeight},
    {0, 119, 434, kStatusBarHeight},
}};

}  // namespace

LayoutScale dpi_scale(unsigned dpi) { return {static_cast<int>(dpi), kDesignDpi}; }

LayoutScale text_height_scale(int text_height) {
    // Returning the default 1 over 1 also keeps a zero or negative height from collapsing or
    // mirroring the layout.
    if (text_height <= 0) return {};
    return {text_height, kDesignTextHeight};
}

int scaled(int design_pixels, LayoutScale scale) {
    return static_cast<int>(
        std::lround(static_cast<double>(design_pixels) * scale.actual / scale.designed));
}

PixelRect scaled(const PixelRect& design, LayoutScale scale) {
    return {scaled(design.left, scale), scaled(design.top, scale), scaled(design.width, scale),
            scaled(design.height, scale)};
}

PixelSize scaled(const PixelSize& design, LayoutScale scale) {
    return {scaled(design.width, scale), scaled(design.height, scale)};
}

LayoutPlaces layout(PixelSize client, LayoutScale scale) {
    LayoutPlaces places{};
    // The bars are scaled here too, but only their height and left edge survive; width and top are
    // replaced below.
    for (std::size_t i = 0; i < places.size(); ++i) places[i] = scaled(kDesignPlaces[i], scale);
    PixelRect& status = places[static_cast<std::size_t>(Part::status_bar)];
    PixelRect& progress = places[static_cast<std::size_t>(Part::progress_bar)];
    status.width = client.width;
    // The status bar must be placed first, since the progress bar sits on its top. At the design
    // size that gives 138 - 19 = 119, then 119 - 16 = 103, the values in the table.
    status.top = client.height - status.height;
    progress.width = client.width;
    progress.top = status.top - progress.height;
    return places;
}

PixelSize minimum_client_size(LayoutScale scale) {
    const PixelSize client = scaled(kDesignClientSize, scale);
    const auto places = layout(client, scale);
    int left = client.width;
    int right = 0;
    for (std::size_t i = 0; i < places.size(); ++i) {
        const auto part = static_cast<Part>(i);
        // The bars span the client width, so counting them would make the left margin 0 and the
        // right edge the full width.
        if (part == Part::progress_bar || part == Part::status_bar) continue;
        left = std::min(left, places[i].left);
        right = std::max(right, places[i].left + places[i].width);
    }
    // At the design scale the leftmost control starts at 16 and the rightmost ends at 336 + 75 =
    // 411, so the least width is 427, less than the designed 434.
    return {right + left, client.height};
}

PixelRect moved_inside(const PixelRect& frame, const PixelRect& area) {
    PixelRect moved = frame;
    // A frame at left 237, 434 wide, in an area from 0 to 600 moves to 166. In an area only 400
    // wide this line gives -34, and the max below brings it back to 0.
    moved.left = std::min(moved.left, area.left + area.width - frame.width);
    moved.top = std::min(moved.top, area.top + area.height - frame.height);
    moved.left = std::max(moved.left, area.left);
    moved.top = std::max(moved.top, area.top);
    return moved;
}

}  // namespace filesend
