// The receive window at scale factor 2 on a 1280x800 screen: Qt doubles every
// device pixel, so the places in the window's own pixels are those of the
// design at its font's scale, and the drawn window is twice as large. The
// factor is fixed when the application starts, so this run has a program of
// its own (scaled_screen_main.cpp).
#include <QPixmap>
#include <QScreen>

#include "receive_window_fixture.h"
#include "ui/window_fonts.h"

namespace filesend::test_support {
namespace {

class ReceiveWindowScaledTest : public ReceiveWindowTest {};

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
    // At its described place it would hang off the 1280x800 screen's lower edge.
    const QRect area = window->screen()->availableGeometry();
    EXPECT_TRUE(QTest::qWaitFor([&] { return area.contains(window->frameGeometry()); }, 2000));
}

}  // namespace
}  // namespace filesend::test_support
