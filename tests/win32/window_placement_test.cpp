/*
 * Checks the window's placement arithmetic on plain rectangles and sizes, without making a window.
 */
#include <gtest/gtest.h>

#include "win32/window_layout.h"

namespace filesend::win32 {
namespace {

// Rectangles are left, top, width, height. In the second case the right edge is 237 + 442 = 679,
// past 600, so left becomes 600 - 442 = 158; likewise top becomes 400 - 172 = 228. A frame too
// large for the area keeps its size and overhangs at the right and bottom.
TEST(WindowPlacement, AFrameThatHangsOffTheWorkAreaIsMovedOntoItNeverShrunk) {
    struct Case {
        const char* name;
        PixelRect frame;
        PixelRect area;
        PixelRect expected;
    };
    const Case cases[] = {
        {"fits", {237, 312, 442, 172}, {0, 0, 1024, 728}, {237, 312, 442, 172}},
        {"off the right and bottom", {237, 312, 442, 172}, {0, 0, 600, 400}, {158, 228, 442, 172}},
        {"off the left and top of a second monitor",
         {237, 312, 442, 172},
         {1024, 400, 1280, 984},
         {1024, 400, 442, 172}},
        {"larger than the area: its top-left shows",
         {237, 312, 884, 344},
         {0, 0, 800, 300},
         {0, 0, 884, 344}},
    };
    for (const Case& c : cases) {
        const PixelRect moved = moved_inside(c.frame, c.area);
        EXPECT_EQ(moved, c.expected) << c.name << ": " << moved.left << "," << moved.top << " "
                                     << moved.width << "x" << moved.height;
    }
}

TEST(WindowPlacement, TheLeastClientAreaShowsEveryControlWithEqualMargins) {
    // Browse and Exit end at 411; the controls begin at 16.
    EXPECT_EQ(minimum_client_size(96), (PixelSize{427, 138}));
    // Twice the DPI doubles both sides exactly.
    EXPECT_EQ(minimum_client_size(192), (PixelSize{854, 276}));
}

}  // namespace
}  // namespace filesend::win32
