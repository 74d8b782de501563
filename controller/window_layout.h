#pragma once
// Where the window's controls go, whatever draws them: the places and sizes
// as designed, the rule that scales them, the least client area that shows
// them all and the rule that keeps the window on its screen's work area.

#include <array>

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

// The controls of the window, in the Tab order of those that take the focus,
// then the ones that take none.
enum class Part {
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
inline constexpr int kPartCount = 10;

// The design: pixels per inch, and the text height of the window's fonts.
inline constexpr int kDesignDpi = 96;
inline constexpr int kDesignTextHeight = 12;
// The top-left corner of the window's frame on the screen; never scaled.
inline constexpr PixelPoint kDesignWindowPlace{237, 312};
inline constexpr PixelSize kDesignClientSize{434, 138};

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

// Where each part goes in a client area of the given size. Every control
// keeps its place and size; the progress bar and the status bar follow the
// bottom edge and span the width. A label's width and height are those of
// its text, measured by the view; here they are the design's.
using LayoutPlaces = std::array<PixelRect, kPartCount>;  // indexed by Part
LayoutPlaces layout(PixelSize client, LayoutScale scale);

// The least client area that shows every control whole as scaled, with the
// margin right of the controls as wide as the one on their left, and as high
// as laid out, so that the progress bar covers none of them.
PixelSize minimum_client_size(LayoutScale scale);

// The frame moved, never shrunk, so that as much of it as fits lies in the
// work area: its right and bottom edges first, then its left and top edges,
// so that a frame larger than the area shows its top-left part.
PixelRect moved_inside(const PixelRect& frame, const PixelRect& area);

}  // namespace filesend
