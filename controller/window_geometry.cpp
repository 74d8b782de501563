/*
 * Scales design measures to the screen and keeps a window's frame within an area. The rectangle
 * and size overloads scale each number on its own through the single-length one.
 */
#include "controller/window_geometry.h"

#include <algorithm>
#include <cmath>

namespace filesend {

LayoutScale dpi_scale(unsigned dpi) { return {static_cast<int>(dpi), kDesignDpi}; }

LayoutScale text_height_scale(int text_height) {
    // The default scale is 1 over 1, which leaves every length unchanged.
    if (text_height <= 0) return {};
    return {text_height, kDesignTextHeight};
}

int scaled(int design_pixels, LayoutScale scale) {
    // Working in double keeps the fraction until lround: 25 at 144 over 96 is 37.5 and gives 38.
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

PixelRect moved_inside(const PixelRect& frame, const PixelRect& area) {
    PixelRect moved = frame;
    moved.left = std::min(moved.left, area.left + area.width - frame.width);
    moved.top = std::min(moved.top, area.top + area.height - frame.height);
    // Left and top are corrected last, so they win when the frame is larger than the area.
    moved.left = std::max(moved.left, area.left);
    moved.top = std::max(moved.top, area.top);
    return moved;
}

}  // namespace filesend
