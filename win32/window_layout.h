#pragma once
// Where the window's controls go: the places and sizes laid out for 96 pixels
// per inch, and the same scaled to a monitor's density.

#include <array>

namespace filesend::win32 {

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

inline constexpr int kDesignDpi = 96;
// The top-left corner of the window's frame on the screen.
inline constexpr int kDesignWindowLeft = 237;
inline constexpr int kDesignWindowTop = 312;
inline constexpr PixelSize kDesignClientSize{434, 138};
// The window and its buttons; the labels and edit boxes.
inline constexpr int kDesignTextHeight = 12;

// A length laid out at 96 pixels per inch, at dpi.
int scaled(int design_pixels, unsigned dpi);
PixelRect scaled(const PixelRect& design, unsigned dpi);
PixelSize scaled(const PixelSize& design, unsigned dpi);

// Where each part goes in a client area of the given size at dpi. Every
// control keeps its place and size; the progress bar and the status bar
// follow the bottom edge and span the width. A label's width and height are
// those of its text, measured by the caller; here they are the design's.
std::array<PixelRect, kPartCount> layout(PixelSize client, unsigned dpi);

// The frame moved, never shrunk, so that as much of it as fits lies in the
// area: its right and bottom edges first, then its left and top edges, so
// that a frame larger than the area shows its top-left part.
PixelRect moved_inside(const PixelRect& frame, const PixelRect& area);

// The least client area that shows every control whole, with the margin
// right of the controls as wide as the one on their left, at dpi.
PixelSize minimum_client_size(unsigned dpi);

}  // namespace filesend::win32
