// What the receive window shows of a file and says of what it did: names
// drawn whole (underscores and descenders included) in the status bar and
// the saved file's row, a long name cut in its middle there, all of the
// digest, Enter in the sender's boxes, the copy and the folder that could not
// be opened. Also run at scale factor 2 (receive_window_scaled_test.cpp).
#include "tests/ui/receive_window_shows.h"

#include <QApplication>
#include <QClipboard>
#include <QGuiApplication>

#include "controller/receive_texts.h"
#include "fake_dialogs.h"
#include "receive_window_fixture.h"
#include "ui/send_window.h"

namespace filesend::test_support {
namespace {

class ReceiveWindowShowsTest : public ReceiveWindowShows {};

TEST_F(ReceiveWindowShowsTest, UnderscoresAndDescendersOfANameAreDrawnWhole) {
    expect_names_drawn_whole();
}

TEST_F(ReceiveWindowShowsTest, ALongSavedNameIsCutInItsMiddleWithTheWholeRowInItsTooltip) {
    expect_long_saved_name_cut();
}

TEST_F(ReceiveWindowShowsTest, TheDigestShowsAllItsDigits) { expect_whole_digest(); }

TEST_F(ReceiveWindowShowsTest, EnterInTheHostOrThePortBoxPressesReceive) {
    runner.script = [](ReceiveEvents& events, ScriptedRunner& self) {
        self.wait_for_stop();
        events.on_failed(ReceiveFailure(ReceiveFailureKind::stopped, "Stopped"));
    };
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    host_box()->setEditText(QStringLiteral("127.0.0.1:9000"));
    QWidget* const boxes[] = {host_box()->lineEdit(), port_edit()};
    std::size_t runs = 0;
    for (QWidget* box : boxes) {
        SCOPED_TRACE(box->objectName().toStdString());
        box->setFocus();
        QTest::keyClick(box, Qt::Key_Return);
        ASSERT_EQ(runner.requests.size(), ++runs);
        EXPECT_EQ(runner.requests.back().host, "127.0.0.1");
        EXPECT_EQ(runner.requests.back().port, 9000);
        cancel_button()->click();
        ASSERT_TRUE(eventually([&] { return receive_button()->isEnabled(); }));
    }
    // Enter elsewhere presses nothing.
    folder_edit()->setFocus();
    QTest::keyClick(folder_edit(), Qt::Key_Return);
    EXPECT_EQ(runner.requests.size(), runs);
}

TEST_F(ReceiveWindowShowsTest, CopySaysItCopiedAndAFolderThatCannotBeOpenedIsABox) {
    finish_receive("a_b_c_gjpqy.bin");
    copy_button()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString(64, QLatin1Char('d')));
    EXPECT_EQ(window->status_text(), QString::fromStdString(digest_copied_status()));
    EXPECT_TRUE(dialogs.boxes.empty());

    desktop.opens_folders = false;
    open_folder_button()->click();
    ASSERT_EQ(desktop.shown.size(), 1u);
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].icon, ReceiveBox::Icon::error);
    EXPECT_NE(dialogs.boxes[0].text.find("“a_b_c_gjpqy.bin”"), std::string::npos)
        << dialogs.boxes[0].text;
}

// Both windows open on one desktop: the receive window's frame beside the
// send window's, level with it, where the screen has room for both.
TEST_F(ReceiveWindowShowsTest, OpensBesideTheSendWindowNotOverIt) {
    FakeDialogs send_dialogs;
    const SendWindow send_window(send_dialogs);
    const QRect send = send_window.frameGeometry();
    const QRect receive = window->frameGeometry();
    EXPECT_FALSE(send.intersects(receive)) << receive.x() << " within " << send.right();
    EXPECT_GT(receive.left(), send.right());
    EXPECT_EQ(receive.top(), send.top());
}

}  // namespace
}  // namespace filesend::test_support
