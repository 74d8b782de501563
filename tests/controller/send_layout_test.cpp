/*
 * Checks the arithmetic that places the send window's controls and keeps a window on its work
 * area. A scale comes from pixels per inch or from a text height; the client size and that scale
 * go into send_layout, and the resulting rectangles are compared as strings. The remaining tests
 * cover rounding, the smallest client size and moved_inside, using numbers worked out by hand.
 */
#include "controller/send_layout.h"

#include <gtest/gtest.h>

#include <string>

namespace filesend {
namespace {

// Written as "left,top widthxheight", so a failed comparison prints both rectangles readably.
std::string text(const PixelRect& r) {
    return std::to_string(r.left) + "," + std::to_string(r.top) + " " + std::to_string(r.width) +
           "x" + std::to_string(r.height);
}

// The enumerator's value is the array index, so the order of SendPart and of the places must
// agree.
PixelRect place(const SendPlaces& places, SendPart part) {
    return places[static_cast<std::size_t>(part)];
}

// The Win32 window scales by pixels per inch, the Qt window by its font's
// text height: twice either is twice the design.
TEST(SendLayout, EachPartHasItsDesignPlaceAtOnceAndTwiceTheScale) {
    const std::pair<SendPart, PixelRect> design[] = {
        {SendPart::browse_button, {336, 24, 75, 25}}, {SendPart::send_button, {88, 72, 75, 25}},
        {SendPart::cancel_button, {176, 72, 75, 25}}, {SendPart::file_name_edit, {16, 24, 305, 20}},
        {SendPart::exit_button, {336, 72, 75, 25}},   {SendPart::port_edit, {16, 72, 57, 20}},
        {SendPart::file_name_label, {16, 8, 60, 12}}, {SendPart::port_label, {16, 56, 36, 12}},
        {SendPart::progress_bar, {0, 103, 434, 16}},  {SendPart::status_bar, {0, 119, 434, 19}},
    };
    EXPECT_EQ(kSendDesignClientSize, (PixelSize{434, 138}));
    EXPECT_EQ(kSendDesignWindowPlace, (PixelPoint{237, 312}));
    for (const int times : {1, 2}) {
        for (const LayoutScale scale :
             {dpi_scale(96u * times), text_height_scale(kDesignTextHeight * times)}) {
            // The client size is scaled along with the parts. The bars hang on the bottom edge, so
            // an unscaled height would put them elsewhere than at twice their design place.
            const SendPlaces places = send_layout(scaled(kSendDesignClientSize, scale), scale);
            for (const auto& [part, at] : design) {
                const PixelRect expected{at.left * times, at.top * times, at.width * times,
                                         at.height * times};
                EXPECT_EQ(text(place(places, part)), text(expected))
                    << "part " << static_cast<int>(part) << " at " << times << "x";
            }
        }
    }
}

TEST(SendLayout, ScalingRoundsHalvesAwayFromZeroAndAnUnmeasuredTextLeavesTheDesign) {
    // The design text height is 12, so 57 * 26 / 12 = 123.5, which rounds up to 124.
    EXPECT_EQ(scaled(57, text_height_scale(26)), 124);  // 123.5
    EXPECT_EQ(scaled(75, dpi_scale(144)), 113);         // 112.5
    EXPECT_EQ(scaled(75, dpi_scale(120)), 94);          // 93.75
    // A text height of zero or less counts as not measured and gives a scale of one.
    EXPECT_EQ(scaled(434, text_height_scale(0)), 434);
    EXPECT_EQ(scaled(434, text_height_scale(-1)), 434);
}

TEST(SendLayout, TheBarsFollowTheBottomEdgeAndWidthOthersKeepTheirPlaces) {
    const LayoutScale scale = dpi_scale(192);
    const SendPlaces places = send_layout({1000, 600}, scale);
    EXPECT_EQ(text(place(places, SendPart::status_bar)), text({0, 600 - 38, 1000, 38}));
    EXPECT_EQ(text(place(places, SendPart::progress_bar)), text({0, 600 - 38 - 32, 1000, 32}));
    EXPECT_EQ(text(place(places, SendPart::exit_button)), text({672, 144, 150, 50}));
}

TEST(SendLayout, TheLeastClientAreaShowsEveryControlWithEqualMargins) {
    // Browse and Exit end at 411; the controls begin at 16.
    EXPECT_EQ(send_minimum_client_size(dpi_scale(96)), (PixelSize{427, 138}));
    EXPECT_EQ(send_minimum_client_size(dpi_scale(192)), (PixelSize{854, 276}));
    // As the controls are placed: Exit ends at 504 + 113, the margin is 24.
    EXPECT_EQ(send_minimum_client_size(dpi_scale(144)), (PixelSize{641, 207}));
    // At 13/12, Exit starts at 364, its width 81.25 rounds to 81 and the margin 17.33 to 17. The
    // height 149.5 becomes 150.
    EXPECT_EQ(send_minimum_client_size(text_height_scale(13)), (PixelSize{364 + 81 + 17, 150}));
}

TEST(WindowPlacement, AFrameThatHangsOffTheWorkAreaIsMovedOntoItNeverShrunk) {
    struct Case {
        const char* name;
        PixelRect frame;
        PixelRect area;
        PixelRect expected;
    };
    // A frame that sticks out on the right gets left = 600 - 442 = 158. For the oversized frame
    // 800 - 884 is negative, so the area's own left edge wins.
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
        {"exactly the area", {0, 24, 640, 376}, {0, 24, 640, 376}, {0, 24, 640, 376}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(text(moved_inside(c.frame, c.area)), text(c.expected)) << c.name;
    }
}

}  // namespace
}  // namespace filesend
