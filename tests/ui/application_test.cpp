/*
 * Calls run_application inside the test process, on the QApplication that the program's main has
 * already made. The factory passed in decides the path: one that throws must lead to an error box
 * and status one, one that returns a window must lead to an event loop that ends when the window
 * closes. FakeDialogs records the boxes, so the tests compare those and the returned status.
 */
#include "ui/application.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QIcon>
#include <QTimer>
#include <memory>
#include <stdexcept>
#include <string>

#include "core/errors.h"
#include "fake_dialogs.h"
#include "ui/send_window.h"

namespace filesend::test_support {
namespace {

TEST(Application, TakesItsTitleFromTheExecutableAndCarriesTheIcon) {
    // The test program is "ui_tests"; its main set the application up.
    EXPECT_EQ(QApplication::applicationName(), QStringLiteral("ui_tests"));
    EXPECT_TRUE(QApplication::windowIcon().availableSizes().contains(QSize(32, 32)));
    FakeDialogs dialogs;
    const SendWindow window(dialogs);
    // Qt answers with the application's icon for a window that has none of its own.
    EXPECT_FALSE(window.windowIcon().isNull());
}

TEST(Application, AWindowThatCannotBeMadeIsReportedAndGivesStatusOne) {
    struct Case {
        const char* name;
        std::function<void()> fail;
        QString text;
    };
    // The first message ends with a full stop and the second does not, yet both expected texts end
    // with exactly one.
    const Case cases[] = {
        {"error of a known kind", [] { throw SocketUnavailable("Cannot allocate socket."); },
         QStringLiteral(
             "Exception SocketUnavailable in module ui_tests.\nCannot allocate socket.")},
        {"other exception", [] { throw std::runtime_error("no memory for the window"); },
         QStringLiteral(
             "Exception std::runtime_error in module ui_tests.\nno memory for the window.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        FakeDialogs dialogs;
        // The return type is spelled out because the only return gives nullptr, from which it
        // could not be deduced; fail throws before that line is reached.
        const int status = run_application(*qApp, dialogs, [&]() -> std::unique_ptr<QWidget> {
            c.fail();
            return nullptr;
        });
        EXPECT_EQ(status, 1);
        EXPECT_EQ(dialogs.boxes.size(), 1u);
        // The size check above does not end the test, so this keeps an empty list from being
        // indexed and goes on to the next case.
        if (dialogs.boxes.empty()) continue;
        EXPECT_EQ(dialogs.boxes[0].kind, ShownBox::Kind::Error);
        EXPECT_EQ(dialogs.boxes[0].caption, QStringLiteral("Application Error"));
        EXPECT_EQ(dialogs.boxes[0].text, c.text);
    }
}

TEST(Application, ShowsTheWindowAndEndsWithStatusZeroWhenItCloses) {
    FakeDialogs dialogs;
    bool shown_in_event_loop = false;
    const int status = run_application(*qApp, dialogs, [&] {
        auto window = std::make_unique<SendWindow>(dialogs);
        SendWindow* const made = window.get();
        // A zero timer fires only once an event loop runs, so visibility is read inside
        // run_application. Closing the window there is what lets the loop end.
        QTimer::singleShot(0, made, [made, &shown_in_event_loop] {
            shown_in_event_loop = made->isVisible();
            made->close();
        });
        return window;
    });
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(shown_in_event_loop);
    EXPECT_TRUE(dialogs.boxes.empty());
}

}  // namespace
}  // namespace filesend::test_support
