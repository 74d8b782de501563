/*
 * Turns one table of places, designed at 96 pixels per inch, into pixel rectangles for a given
 * density and client size. It is plain arithmetic without system calls or changing state, so equal
 * arguments give equal results.
 */
#include "win32/window_layout.h"

#include <algorithm>
#include <cmath>
#include <cstddef>

namespace filesend::win32 {
namespace {

constexpr int kProgressBarHeight = 16;
constexpr int kStatusBarHeight = 19;

// Indexed by Part; the bars' tops and widths are set from the client area.
constexpr std::array<PixelRect, kPartCount> kDesignPlaces{{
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

// Halves round away from zero: 25 at 144 is 37.5 and gives 38. The cast to double comes first
// because int times unsigned would wrap a negative length.
int scaled(int design_pixels, unsigned dpi) {
    return static_cast<int>(std::lround(static_cast<double>(design_pixels) * dpi / kDesignDpi));
}

// Width and height are rounded apart from the position, so parts of equal design size stay equal
// wherever they lie.
PixelRect scaled(const PixelRect& design, unsigned dpi) {
    return {scaled(design.left, dpi), scaled(design.top, dpi), scaled(design.width, dpi),
            scaled(design.height, dpi)};
}

PixelSize scaled(const PixelSize& design, unsigned dpi) {
    return {scaled(design.width, dpi), scaled(design.height, dpi)};
}

std::array<PixelRect, kPartCount> layout(PixelSize client, unsigned dpi) {
    std::array<PixelRect, kPartCount> places{};
    for (std::size_t i = 0; i < places.size(); ++i) places[i] = scaled(kDesignPlaces[i], dpi);
    // The status bar is placed first because the progress bar stands on its top. A client height
    // of 138 at 96 gives tops 119 and 103; a height of 0 gives negative ones.
    PixelRect& status = places[static_cast<std::size_t>(Part::status_bar)];
    PixelRect& progress = places[static_cast<std::size_t>(Part::progress_bar)];
    status.width = client.width;
    status.top = client.height - status.height;
    progress.width = client.width;
    progress.top = status.top - progress.height;
    return places;
}

PixelRect moved_inside(const PixelRect& frame, const PixelRect& area) {
    PixelRect moved = frame;
    moved.left = std::min(moved.left, area.left + area.width - frame.width);
    moved.top = std::min(moved.top, area.top + area.height - frame.height);
    // The lower limits come last so that they win: a frame 800 wide in an area 640 wide from 0
    // gets -160 above, then 0 here.
    moved.left = std::max(moved.left, area.left);
    moved.top = std::max(moved.top, area.top);
    return moved;
}

PixelSize minimum_client_size(unsigned dpi) {
    int left = kDesignClientSize.width;
    int right = 0;
    for (std::size_t i = 0; i < kDesignPlaces.size(); ++i) {
        const auto part = static_cast<Part>(i);
        // The bars span the design width, so counting them would give a left margin of 0.
        if (part == Part::progress_bar || part == Part::status_bar) continue;
        left = std::min(left, kDesignPlaces[i].left);
        right = std::max(right, kDesignPlaces[i].left + kDesignPlaces[i].width);
    }
    // Here left is 16 and right 336 + 75 = 411, so the width is 427 at 96.
    return scaled(PixelSize{right + left, kDesignClientSize.height}, dpi);
}

}  // namespace filesend::win32
