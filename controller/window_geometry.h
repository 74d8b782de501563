#pragma once
// The measures of both windows, whatever draws them: points, rectangles and
// sizes in pixels, the rule that scales a design to the screen, and the rule
// that keeps a window on its screen's work area.

namespace filesend {

struct PixelPoint {
    int left = 0;
    int top = 0;

    bool operator==(const PixelPoint&) const = default;
};

struct PixelRect {
    int left = 0;
    int top = 0;
    int width = 0;
    int height = 0;

    bool operator==(const PixelRect&) const = default;
};

struct PixelSize {
    int width = 0;
    int height = 0;

    bool operator==(const PixelSize&) const = default;
};

// The design of both windows: pixels per inch, and the text height of their
// fonts.
inline constexpr int kDesignDpi = 96;
inline constexpr int kDesignTextHeight = 12;

// How much larger than designed the window is drawn: a measure as it is over
// the same measure in the design.
struct LayoutScale {
    int actual = 1;
    int designed = 1;
};

// The Win32 window scales with the monitor's pixels per inch.
LayoutScale dpi_scale(unsigned dpi);
// The Qt window scales with its font's text height (Qt itself scales for the
// density); a height that cannot be measured leaves the design as it is.
LayoutScale text_height_scale(int text_height);

// A design length at the scale, rounded to the nearest pixel (halves away
// from zero).
int scaled(int design_pixels, LayoutScale scale);
PixelRect scaled(const PixelRect& design, LayoutScale scale);
PixelSize scaled(const PixelSize& design, LayoutScale scale);

// The frame moved, never shrunk, so that as much of it as fits lies in the
// work area: its right and bottom edges first, then its left and top edges,
// so that a frame larger than the area shows its top-left part.
PixelRect moved_inside(const PixelRect& frame, const PixelRect& area);

}  // namespace filesend
