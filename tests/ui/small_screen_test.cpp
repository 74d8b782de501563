// On a 1280x800 screen at scale factor 2 the window's described place would
// put its lower part off the screen. Both are fixed when the application
// starts, so this test has a run of its own (scaled_screen_main.cpp).
#include <QScreen>

#include "window_fixture.h"

namespace filesend::test_support {
namespace {

class SmallScreenTest : public WindowTest {};

TEST_F(SmallScreenTest, TheScaledWindowIsMovedSoThatAllOfItShows) {
    const QRect area = window->screen()->availableGeometry();
    ASSERT_EQ(area.size() * 2, QSize(1280, 800)) << "the test's screen is not set up";
    const QSize size_before = window->size();
    ASSERT_GT(window->geometry().bottom(), area.bottom()) << "nothing to move";

    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    EXPECT_TRUE(QTest::qWaitFor([&] { return area.contains(window->frameGeometry()); }, 2000))
        << window->frameGeometry().x() << "," << window->frameGeometry().y();
    EXPECT_EQ(window->size(), size_before) << "moved, not shrunk";
}

}  // namespace
}  // namespace filesend::test_support
