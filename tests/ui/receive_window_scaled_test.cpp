// The receive window at scale factor 2 on a 1280x800 screen (and, in runs of
// their own, on 1920x1080 and 1024x768: FILESEND_TEST_SCREEN_CONFIG): Qt
// doubles every device pixel, so the places in the window's own pixels are
// those of the design at its font's scale, and the drawn window is twice as
// large. The factor is fixed when the application starts, so this run has a
// program of its own (scaled_screen_main.cpp).
#include <QPixmap>
#include <QScreen>

#include "receive_window_shows.h"
#include "ui/window_fonts.h"

namespace filesend::test_support {
namespace {

class ReceiveWindowScaledTest : public ReceiveWindowShows {};

TEST_F(ReceiveWindowScaledTest, PlacesStayOnTheGridAndDrawAtTwiceTheDevicePixels) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    ASSERT_EQ(window->devicePixelRatio(), 2.0) << "the test's scale is not set up";
    const LayoutScale scale = layout_scale(window->font());
    const PixelSize client = scaled(kReceiveDesignClientSize, scale);
    const ReceivePlaces places = receive_layout(client, scale);
    for (const auto& [name, at] : {std::pair{"receive_button", ReceivePart::receive_button},
                                   std::pair{"open_folder_button", ReceivePart::open_folder_button},
                                   std::pair{"host_box", ReceivePart::host_box}}) {
        const PixelRect& r = places[static_cast<std::size_t>(at)];
        EXPECT_EQ(part<QWidget>(name)->geometry(), QRect(r.left, r.top, r.width, r.height)) << name;
    }
    const QPixmap drawn = window->grab();
    EXPECT_EQ(drawn.size(), window->size() * 2);
}

// As the send window on a small scaled screen (small_screen_test.cpp): moved
// until all of it shows, never shrunk.
TEST_F(ReceiveWindowScaledTest, TheWindowFitsItsScreenMovedNotShrunk) {
    const QRect area = window->screen()->availableGeometry();
    ASSERT_EQ(window->screen()->devicePixelRatio(), 2.0) << "the test's scale is not set up";
    const QSize size_before = window->size();
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return area.contains(window->frameGeometry()); }, 2000))
        << window->frameGeometry().x() << "," << window->frameGeometry().y() << " "
        << window->frameGeometry().width() << "x" << window->frameGeometry().height() << " in "
        << area.width() << "x" << area.height();
    EXPECT_EQ(window->size(), size_before) << "moved, not shrunk";
    EXPECT_TRUE(status_bar()->isVisible());
    EXPECT_TRUE(area.contains(status_bar()->mapToGlobal(status_bar()->rect().bottomRight())));
}

TEST_F(ReceiveWindowScaledTest, UnderscoresAndDescendersOfANameAreDrawnWhole) {
    expect_names_drawn_whole();
}

TEST_F(ReceiveWindowScaledTest, ALongSavedNameIsCutInItsMiddleWithTheWholeRowInItsTooltip) {
    expect_long_saved_name_cut();
}

TEST_F(ReceiveWindowScaledTest, TheDigestShowsAllItsDigits) { expect_whole_digest(); }

}  // namespace
}  // namespace filesend::test_support
