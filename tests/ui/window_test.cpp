// The window as it starts: texts, layout, fonts, keyboard, Browse, closing.
#include <QApplication>
#include <QFontInfo>
#include <QLabel>
#include <QStatusBar>
#include <cmath>
#include <vector>

#include "ui/window_fonts.h"
#include "window_fixture.h"

namespace filesend::test_support {
namespace {

// Adds nothing to WindowTest; it gives these tests a suite name of their own.
class WindowStartTest : public WindowTest {};

TEST_F(WindowStartTest, ShowsTheIdleStateWithItsTexts) {
    EXPECT_EQ(window->windowTitle(), QStringLiteral("文件傳輸---Server端"));
    EXPECT_EQ(file_name_label()->text(), QStringLiteral("文件名稱："));
    EXPECT_EQ(port_label()->text(), QStringLiteral("端口："));
    EXPECT_EQ(browse_button()->text(), QStringLiteral("瀏覽"));
    EXPECT_EQ(send_button()->text(), QStringLiteral("傳送!"));
    EXPECT_EQ(cancel_button()->text(), QStringLiteral("取消"));
    EXPECT_EQ(exit_button()->text(), QStringLiteral("退出"));
    EXPECT_EQ(file_name_edit()->text(), QString());
    EXPECT_EQ(port_edit()->text(), QStringLiteral("9925"));
    expect_idle_buttons();
    EXPECT_EQ(window->status_text(), QString());
    EXPECT_EQ(progress_bar()->minimum(), 0);
    EXPECT_EQ(progress_bar()->maximum(), 100);
    EXPECT_EQ(progress_bar()->value(), 0);
    EXPECT_FALSE(window->service().listening());
    EXPECT_TRUE(dialogs.boxes.empty());

    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // The Tab test below relies on this starting point: its first Tab goes from Browse to Send.
    EXPECT_EQ(QApplication::focusWidget(), browse_button());
}

TEST_F(WindowStartTest, UsesTheLayoutsFontsThroughTheirSubstitutes) {
    // QFont::family gives the name that was asked for, even when no such face is installed;
    // QFontInfo, used further down, gives the face really matched.
    EXPECT_EQ(window->font().family(), QStringLiteral("宋体"));
    EXPECT_EQ(window->font().pixelSize(), 12);
    EXPECT_EQ(send_button()->font().family(), QStringLiteral("宋体"));
    for (QWidget* widget :
         std::vector<QWidget*>{file_name_label(), port_label(), file_name_edit(), port_edit()}) {
        EXPECT_EQ(widget->font().family(), QStringLiteral("新細明體"))
            << widget->objectName().toStdString();
        EXPECT_EQ(widget->font().pixelSize(), 12);
    }
    // The installed faces stand in for the named ones, so the Chinese
    // captions are drawn with real glyphs.
    EXPECT_EQ(QFontInfo(window->font()).family(), QStringLiteral("AR PL UMing CN"));
    EXPECT_EQ(QFontInfo(file_name_edit()->font()).family(), QStringLiteral("AR PL UMing TW"));
    // A child widget takes its parent's font unless it has one of its own, so this shows the
    // status bar does not follow the window's.
    EXPECT_NE(status_bar()->font().family(), QStringLiteral("宋体"));
}

TEST_F(WindowStartTest, PlacesTheControlsAtTheirPlacesScaledByTheFontsTextHeight) {
    const LayoutScale ratio = layout_scale(window->font());
    // The cast comes before the division, which would otherwise drop the fraction. With an actual
    // height of 15 against a designed 12 the scale is 1.25, and a 75 by 25 button becomes 94 by 31
    // (93.75 and 31.25 rounded).
    const double scale = static_cast<double>(ratio.actual) / ratio.designed;
    const auto scaled = [scale](int x, int y, int w, int h) {
        const auto s = [scale](int v) { return static_cast<int>(std::lround(v * scale)); };
        return QRect(s(x), s(y), s(w), s(h));
    };
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));

    // The position is compared unscaled; only sizes and places inside the window follow the font.
    EXPECT_EQ(window->pos(), QPoint(237, 312));
    EXPECT_EQ(window->size(), scaled(0, 0, 434, 138).size());
    EXPECT_EQ(browse_button()->geometry(), scaled(336, 24, 75, 25));
    EXPECT_EQ(send_button()->geometry(), scaled(88, 72, 75, 25));
    EXPECT_EQ(cancel_button()->geometry(), scaled(176, 72, 75, 25));
    EXPECT_EQ(exit_button()->geometry(), scaled(336, 72, 75, 25));
    EXPECT_EQ(file_name_edit()->geometry(), scaled(16, 24, 305, 20));
    EXPECT_EQ(port_edit()->geometry(), scaled(16, 72, 57, 20));
    // Labels are compared by position alone, hence the zero sizes; their own size comes from their
    // text, as the sizeHint check shows.
    EXPECT_EQ(file_name_label()->pos(), scaled(16, 8, 0, 0).topLeft());
    EXPECT_EQ(port_label()->pos(), scaled(16, 56, 0, 0).topLeft());
    EXPECT_EQ(file_name_label()->size(), file_name_label()->sizeHint());
    // The progress bar's geometry is relative to the central widget, the status bar's to the
    // window, so it is shifted into window coordinates first. Unscaled, the two stack down to the
    // bottom edge: 103 + 16 = 119 and 119 + 19 = 138.
    const QRect bar = progress_bar()->geometry().translated(window->centralWidget()->pos());
    EXPECT_EQ(bar, scaled(0, 103, 434, 16));
    EXPECT_EQ(status_bar()->geometry(), scaled(0, 119, 434, 19));
}

TEST_F(WindowStartTest, ResizingMovesOnlyTheBarsWhichFollowTheBottomAndWidth) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // Taken before the resize and compared after it, so the test holds at whatever scale the font
    // gives.
    const QRect browse = browse_button()->geometry();
    const QRect exit = exit_button()->geometry();
    const QRect name_box = file_name_edit()->geometry();
    const int status_height = status_bar()->height();
    const int bar_height = progress_bar()->height();

    window->resize(700, 400);
    // The new layout may arrive only with later events, so the geometry is read once the status
    // bar has reached the new width.
    ASSERT_TRUE(eventually([&] { return status_bar()->width() == 700; }));
    EXPECT_EQ(status_bar()->geometry(), QRect(0, 400 - status_height, 700, status_height));
    const QRect bar = progress_bar()->geometry().translated(window->centralWidget()->pos());
    // With a status bar 19 high and a progress bar 16 high, their tops would be at 381 and 365 in
    // a window 400 high.
    EXPECT_EQ(bar, QRect(0, 400 - status_height - bar_height, 700, bar_height));
    EXPECT_EQ(browse_button()->geometry(), browse);
    EXPECT_EQ(exit_button()->geometry(), exit);
    EXPECT_EQ(file_name_edit()->geometry(), name_box);
}

TEST_F(WindowStartTest, TabFollowsTheLayoutsOrderSkippingDisabledButtons) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // Cancel is disabled at start, so Tab passes from Send to the name box.
    const std::vector<QWidget*> expected{send_button(), file_name_edit(), exit_button(),
                                         port_edit(), browse_button()};
    // Each Tab goes to the widget the last one reached, so one wrong step upsets those after it.
    // Five steps close the circle, back at Browse where the focus began.
    for (QWidget* next : expected) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), next);
    }
}

TEST_F(WindowStartTest, EnterAndEscapePressNoButton) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    file_name_edit()->setText(folder.filePath(QStringLiteral("missing.bin")));
    file_name_edit()->setFocus();
    QTest::keyClick(file_name_edit(), Qt::Key_Return);
    QTest::keyClick(file_name_edit(), Qt::Key_Escape);
    for (QPushButton* button : {browse_button(), send_button(), cancel_button(), exit_button()}) {
        // Both flags let Enter press a button in a Qt dialog, so they must stay off on all four
        // buttons.
        EXPECT_FALSE(button->isDefault());
        EXPECT_FALSE(button->autoDefault());
    }
    // Send would have shown the missing-file box; Exit would have closed.
    EXPECT_TRUE(dialogs.boxes.empty());
    EXPECT_TRUE(window->isVisible());
}

TEST_F(WindowStartTest, BrowseSetsTheChosenPathAndReopensOnIt) {
    file_name_edit()->setText(QStringLiteral("typed.bin"));
    dialogs.answer_file_dialog(std::nullopt);  // cancelled
    browse_button()->click();
    EXPECT_EQ(file_name_edit()->text(), QStringLiteral("typed.bin"));

    // A name that does not exist is taken as the dialog gives it.
    const QString chosen = folder.filePath(QStringLiteral("not yet there.bin"));
    dialogs.answer_file_dialog(chosen);
    browse_button()->click();
    EXPECT_EQ(file_name_edit()->text(), chosen);

    file_name_edit()->setText(QStringLiteral("/somewhere/else.bin"));
    dialogs.answer_file_dialog(std::nullopt);
    browse_button()->click();
    EXPECT_EQ(file_name_edit()->text(), QStringLiteral("/somewhere/else.bin"));

    // The dialog opens on the last path chosen in it, not on the text of the box: the second start
    // is empty although the box held typed.bin, and the third is the chosen path although the box
    // held /somewhere/else.bin.
    const std::vector<QString> expected_starts{QString(), QString(), chosen};
    EXPECT_EQ(dialogs.file_dialog_start_paths, expected_starts);

    // The chosen name reaches Send as it is.
    file_name_edit()->setText(chosen);
    // The missing-file box is the proof here: the chosen name has no file behind it, and Send
    // refuses it.
    send_button()->click();
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].text, QStringLiteral("文件不存在，请选择文件！"));
}

TEST_F(WindowStartTest, ClosingBeforeAnySendClosesAtOnce) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // QWidget::close returns true only if the close was accepted, so nothing put it off or asked
    // first.
    EXPECT_TRUE(window->close());
    EXPECT_FALSE(window->isVisible());
    EXPECT_TRUE(dialogs.boxes.empty());
}

TEST_F(WindowStartTest, ExitClosesTheWindow) {
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    // click() runs the button's handler before it returns, so the window can be checked without
    // waiting.
    exit_button()->click();
    EXPECT_FALSE(window->isVisible());
}

}  // namespace
}  // namespace filesend::test_support
