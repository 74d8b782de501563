// Send: the names it refuses, the open error, the port step and the start.
#include <QApplication>
#include <QDir>
#include <QString>
#include <string>

#include "window_fixture.h"

namespace filesend::test_support {
namespace {

// The tests press Send through the window's own controls, then compare the boxes shown, the
// buttons, the bar and the service's listening state, since a refusal at each step leaves a
// different mix of them.
class WindowSendTest : public WindowTest {
protected:
    // Needs exactly one box since the list was last cleared, so a test that presses Send
    // repeatedly clears it first. The size is an ASSERT because boxes[0] must exist for the lines
    // after it; a failure leaves only this helper, and the calling test runs on.
    void expect_one_box(ShownBox::Kind kind, const QString& text) const {
        ASSERT_EQ(dialogs.boxes.size(), 1u);
        EXPECT_EQ(dialogs.boxes[0].kind, kind);
        EXPECT_EQ(dialogs.boxes[0].caption, kTestTitle);
        EXPECT_EQ(dialogs.boxes[0].text, text);
    }
};

TEST_F(WindowSendTest, ANameThatIsNoFileShowsTheMessageAndChangesNothingElse) {
    struct Case {
        const char* name;
        QString path;
    };
    // Makes the folder case a path that exists, so it checks something other than the missing file
    // does.
    QDir(folder.path()).mkdir(QStringLiteral("sub"));
    const Case cases[] = {
        {"empty box", QString()},
        {"folder", folder.filePath(QStringLiteral("sub"))},
        {"missing file", folder.filePath(QStringLiteral("missing.bin"))},
    };
    // A status text from before, which Send must leave alone.
    window->controller().on_cancel_clicked();
    // Waits for a text that is not empty: with an empty status, the check in the loop could not
    // tell a status left alone from one that was cleared.
    ASSERT_TRUE(eventually([&] { return window->status_text() == QStringLiteral("传输取消..."); }));

    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        dialogs.boxes.clear();
        press_send(c.path, QStringLiteral("1"));
        expect_one_box(ShownBox::Kind::Message, QStringLiteral("文件不存在，请选择文件！"));
        expect_idle_buttons();
        EXPECT_EQ(window->status_text(), QStringLiteral("传输取消..."));
        // 100 and 0 are the bar's starting values; a Send that got as far as arming would have put
        // the file's size in the maximum.
        EXPECT_EQ(progress_bar()->maximum(), 100);
        EXPECT_EQ(progress_bar()->value(), 0);
        EXPECT_FALSE(window->service().listening());
    }
}

TEST_F(WindowSendTest, AFileHeldByAnotherProgramShowsTheOpenErrorWithItsAbsolutePath) {
    const QString path = make_file(QStringLiteral("held.bin"), 10);
    // Held until the test ends, so the file is still locked when Send tries to open it.
    const FileLock other_program(path);
    ASSERT_TRUE(other_program.held());

    // A relative name is reported made absolute against the current folder.
    const QString previous_folder = QDir::currentPath();
    // The current folder belongs to the whole process, so it is put back straight after the press,
    // before a failing check could return and leave later tests in a temporary folder.
    ASSERT_TRUE(QDir::setCurrent(folder.path()));
    press_send(QStringLiteral("./held.bin"), QStringLiteral("1"));
    QDir::setCurrent(previous_folder);

    expect_one_box(ShownBox::Kind::Error,
                   QStringLiteral("Cannot open file \"%1\". The process cannot access the file "
                                  "because it is being used by another process.")
                       .arg(path));
    expect_idle_buttons();
    // Still 100 and not the file's 10 bytes: the open fails before the bar is set up.
    EXPECT_EQ(progress_bar()->maximum(), 100);
    EXPECT_FALSE(window->service().listening());
}

TEST_F(WindowSendTest, ArmsTheTransferAndListensOnThePortOfTheBox) {
    const QString path = make_file(QStringLiteral("data.bin"), 100000);
    const std::uint16_t port = free_port();
    press_send(path, QString::number(port));

    EXPECT_TRUE(dialogs.boxes.empty());
    expect_armed_buttons();
    // The bar counts bytes here, so a file of 100000 bytes gives a maximum of 100000.
    EXPECT_EQ(progress_bar()->maximum(), 100000);
    EXPECT_EQ(progress_bar()->value(), 0);
    EXPECT_EQ(window->status_text(), QString());  // Send sets no status
    ASSERT_TRUE(window->service().listening());
    EXPECT_EQ(window->service().port(), port);
    // A second lock on the path must fail while the file is served. The temporary is gone at the
    // end of this statement, so it holds nothing afterwards.
    EXPECT_FALSE(FileLock(path).held()) << "the served file is held exclusively";
}

TEST_F(WindowSendTest, TheFocusPassesFromSendToCancel) {
    const QString path = make_file(QStringLiteral("data.bin"), 10);
    window->show();
    // Qt reports a focus widget only for an active window, so without this wait the last check
    // could see null.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // The window opens with the focus on Browse, so Send has to be given it for there to be
    // anything to pass on.
    send_button()->setFocus();
    press_send(path, QString::number(free_port()));
    expect_armed_buttons();
    EXPECT_EQ(QApplication::focusWidget(), cancel_button());
}

TEST_F(WindowSendTest, AnEmptyFileArmsWithAnEmptyBarRatherThanABusyOne) {
    const QString path = make_file(QStringLiteral("empty.bin"), 0);
    press_send(path, QString::number(free_port()));
    EXPECT_TRUE(dialogs.boxes.empty());
    expect_armed_buttons();
    EXPECT_EQ(window->display_state().progress_max, 0);
    EXPECT_EQ(progress_bar()->value(), 0);
    // Qt draws a bar whose minimum and maximum are both 0 as a busy indicator. The state's maximum
    // is 0 for an empty file, so the widget must be given a wider range than that.
    EXPECT_GT(progress_bar()->maximum(), progress_bar()->minimum());
}

// The port box only matters to a start: while the service runs, whatever it
// holds, even a port no start would take, Send arms without a word.
TEST_F(WindowSendTest, ARunningServiceKeepsItsPortWhateverTheBoxHolds) {
    const QString path = make_file(QStringLiteral("data.bin"), 10);
    // Running already (on a port the system chose), so no Send below binds.
    window->service().start_on_any_port();
    const std::uint16_t listening = window->service().port();

    for (const QString& text :
         {QStringLiteral("abc"), QString(), QStringLiteral("  0x50"), QStringLiteral("0"),
          QStringLiteral("70000"), QStringLiteral("-1")}) {
        SCOPED_TRACE(text.toStdString());
        press_send(path, text);
        // The boxes are not cleared between rounds, so this covers every round so far.
        EXPECT_TRUE(dialogs.boxes.empty());
        expect_armed_buttons();
        EXPECT_EQ(window->service().port(), listening);
        // Disarms the window for the next round's Send; the service's port is compared again
        // there.
        cancel_button()->click();
    }
}

TEST_F(WindowSendTest, APortOutsideTheRangeIsRefusedAndTheWindowStaysArmed) {
    const QString path = make_file(QStringLiteral("data.bin"), 10);
    // One value above the range and two below it; the refused number is repeated in the message.
    const struct {
        QString text;
        QString error;
    } cases[] = {
        {QStringLiteral("70000"), QStringLiteral("Port 70000 is outside 1 to 65535.")},
        {QStringLiteral("0"), QStringLiteral("Port 0 is outside 1 to 65535.")},
        {QStringLiteral("-1"), QStringLiteral("Port -1 is outside 1 to 65535.")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        dialogs.boxes.clear();
        press_send(path, c.text);
        expect_one_box(ShownBox::Kind::Error, c.error);
        // Arming comes before the port step, so a refused port leaves the window armed with
        // nothing listening, and only the Cancel below brings back the idle buttons.
        expect_armed_buttons();
        EXPECT_FALSE(window->service().listening());
        cancel_button()->click();
        expect_idle_buttons();
    }
}

TEST_F(WindowSendTest, APortInUseLeavesTheWindowArmedUntilCancelAndAnotherPort) {
    const QString path = make_file(QStringLiteral("data.bin"), 10);
    // Keeps its port taken for the whole test, which is why the second Send needs another one.
    const ListeningSocket other_program;
    press_send(path, QString::number(other_program.port()));

    expect_one_box(ShownBox::Kind::Error,
                   QStringLiteral("Could not bind socket. Address and port are already in use."));
    expect_armed_buttons();
    EXPECT_FALSE(window->service().listening());

    cancel_button()->click();
    expect_idle_buttons();
    const std::uint16_t port = free_port();
    press_send(path, QString::number(port));
    // Still the one box from the first Send, as the list was not cleared: the second Send added
    // none.
    EXPECT_EQ(dialogs.boxes.size(), 1u);
    expect_armed_buttons();
    ASSERT_TRUE(window->service().listening());
    EXPECT_EQ(window->service().port(), port);
}

}  // namespace
}  // namespace filesend::test_support
