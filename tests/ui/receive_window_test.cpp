// The receive window offscreen: its texts, places and fonts, the controls
// each stage enables, a run on a thread of its own reaching the window as
// paced refreshes, its questions answered through the boxes' seam, Cancel,
// closing, the received file's row, and the command line's boxes.
#include <QApplication>
#include <QClipboard>
#include <QFontInfo>
#include <QGuiApplication>
#include <cmath>
#include <vector>

#include "controller/receive_texts.h"
#include "receive_window_fixture.h"
#include "ui/window_fonts.h"

namespace filesend::test_support {
namespace {

// Builds one event of a run under way, with done and size in bytes. progress_at(500, 1000) is half
// way: 50% in the title, "500/1000 B" in the status text and 500 on the bar. A test that needs
// another name overwrites it afterwards.
ReceiveProgress progress_at(std::int64_t done, std::int64_t size) {
    ReceiveProgress progress;
    progress.phase = ReceivePhase::receiving;
    progress.name = "報告.bin";
    progress.size = size;
    progress.done = done;
    return progress;
}

TEST_F(ReceiveWindowTest, StartsReadyWithItsTextsAndTheDefaultFolder) {
    EXPECT_EQ(window->windowTitle(), QStringLiteral("文件傳輸---Client端"));
    EXPECT_EQ(part<QLabel>("host_label")->text(), QStringLiteral("主機："));
    EXPECT_EQ(part<QLabel>("port_label")->text(), QStringLiteral("端口："));
    EXPECT_EQ(part<QLabel>("folder_label")->text(), QStringLiteral("保存到："));
    EXPECT_EQ(receive_button()->text(), QStringLiteral("接收!"));
    EXPECT_EQ(cancel_button()->text(), QStringLiteral("取消"));
    EXPECT_EQ(exit_button()->text(), QStringLiteral("退出"));
    EXPECT_EQ(browse_button()->text(), QStringLiteral("瀏覽"));
    EXPECT_EQ(port_edit()->text(), QStringLiteral("9925"));
    EXPECT_EQ(folder_edit()->text(), folder.path());
    EXPECT_EQ(host_box()->currentText(), QString());
    EXPECT_TRUE(sha256_edit()->isReadOnly());
    // Of the five flags, the third is true only during a run and the last only once a file has
    // been saved, so both are false here.
    expect_enabled(true, true, false, true, false);
    EXPECT_EQ(window->status_text(), QString());
    EXPECT_TRUE(dialogs.boxes.empty());
    // The same faces as the send window.
    EXPECT_EQ(window->font().family(), QStringLiteral("宋体"));
    EXPECT_EQ(port_edit()->font().family(), QStringLiteral("新細明體"));
    // family() gives back the name that was asked for, while QFontInfo tells which installed font
    // was matched to it.
    EXPECT_EQ(QFontInfo(port_edit()->font()).family(), QStringLiteral("AR PL UMing TW"));
}

TEST_F(ReceiveWindowTest, TheCommandLineAndTheRememberedSendersFillTheBoxes) {
    // The senders are set before make_window, which replaces the fixture's window, so that the new
    // one finds them while it is built.
    memory.senders_ = {"192.0.2.9:9925", "host-a:7000"};
    window = make_window({.sender = SenderAddress{"192.0.2.2", 8000}, .folder = "/srv/in"});
    EXPECT_EQ(host_box()->currentText(), QStringLiteral("192.0.2.2"));
    EXPECT_EQ(port_edit()->text(), QStringLiteral("8000"));
    EXPECT_EQ(folder_edit()->text(), QStringLiteral("/srv/in"));
    ASSERT_EQ(host_box()->count(), 2);
    EXPECT_EQ(host_box()->itemText(1), QStringLiteral("host-a:7000"));
}

TEST_F(ReceiveWindowTest, PlacesTheControlsOnTheGridScaledByTheFontsTextHeight) {
    // The expected places come from the layout functions at the window's own font scale, so the
    // test holds for any font size and checks the placing, not the grid's numbers.
    const LayoutScale scale = layout_scale(window->font());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    const PixelSize client = scaled(kReceiveDesignClientSize, scale);
    const ReceivePlaces places = receive_layout(client, scale);
    // A status bar grown for its text's ink makes the window that much taller.
    const PixelRect& status = places[static_cast<std::size_t>(ReceivePart::status_bar)];
    // If the layout gives the bar 22 pixels and it is 25 high, grown is 3: the window and the bar
    // are each 3 taller, and every other control stays at its place.
    const int grown = status_bar()->height() - status.height;
    EXPECT_GE(grown, 0);
    EXPECT_EQ(window->size(), QSize(client.width, client.height + grown));
    const struct {
        const char* name;
        ReceivePart part;
    } controls[] = {{"host_box", ReceivePart::host_box},
                    {"port_edit", ReceivePart::port_edit},
                    {"folder_edit", ReceivePart::folder_edit},
                    {"browse_button", ReceivePart::browse_button},
                    {"receive_button", ReceivePart::receive_button},
                    {"cancel_button", ReceivePart::cancel_button},
                    {"exit_button", ReceivePart::exit_button},
                    {"sha256_edit", ReceivePart::sha256_edit},
                    {"copy_button", ReceivePart::copy_button},
                    {"open_folder_button", ReceivePart::open_folder_button}};
    for (const auto& c : controls) {
        const PixelRect& r = places[static_cast<std::size_t>(c.part)];
        EXPECT_EQ(part<QWidget>(c.name)->geometry(), QRect(r.left, r.top, r.width, r.height))
            << c.name;
    }
    const PixelRect& label = places[static_cast<std::size_t>(ReceivePart::host_label)];
    // Only the label's corner is compared; its size is left open.
    EXPECT_EQ(part<QLabel>("host_label")->pos(), QPoint(label.left, label.top));
    const PixelRect& bar = places[static_cast<std::size_t>(ReceivePart::progress_bar)];
    // geometry() is relative to the parent, so the central widget's offset is added to get a place
    // in the window.
    EXPECT_EQ(progress_bar()->geometry().translated(window->centralWidget()->pos()),
              QRect(bar.left, bar.top, bar.width, bar.height));
    EXPECT_EQ(status_bar()->geometry(),
              QRect(status.left, status.top, status.width, status.height + grown));
}

TEST_F(ReceiveWindowTest, ARunOnItsOwnThreadShowsProgressAsksAndEndsWithTheFileRow) {
    // The script runs on the run's thread while the test reads choice and sets go_on from its own,
    // hence the atomics. Starting at stop makes the later keep_both proof that the box's answer
    // came back.
    std::atomic<ExistingFileChoice> choice{ExistingFileChoice::stop};
    std::atomic<bool> go_on{false};
    runner.script = [&](ReceiveEvents& events, ScriptedRunner&) {
        events.on_progress(progress_at(0, 1000));
        // The call holds the script until the question is answered, so the 500 byte progress can
        // only follow the answer.
        choice = events.on_existing_file(
            {.path = std::filesystem::path(folder.path().toStdString()) / "報告.bin",
             .shown_name = "報告.bin"});
        events.on_progress(progress_at(500, 1000));
        // Holds the run half way until the test has looked at the window, but for 500 times 10 ms,
        // about 5 seconds, at most, so a failed check cannot leave it waiting forever.
        for (int i = 0; i < 500 && !go_on; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ReceiveResult result;
        // The saved name differs from the offered one, so the checks below can tell which of the
        // two the row and the folder button use.
        result.final_path = std::filesystem::path(folder.path().toStdString()) / "報告 (1).bin";
        result.name = "報告 (1).bin";
        result.offered_name = "報告.bin";
        result.size = 1000;
        result.sha256_hex = std::string(64, 'c');
        events.on_finished(result);
    };
    // Queued before the click, because the question comes up while the test is already waiting for
    // the title.
    dialogs.answers.push_back(kKeepBoth);
    window->show();
    // Active and not merely exposed: the focus check and the check that no notice was sent both
    // need the window in front.
    ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    // The port typed after the host wins over the port box, which still holds 9925, so the request
    // goes to 9999.
    host_box()->setEditText(QStringLiteral("127.0.0.1:9999"));
    receive_button()->click();
    // No wait is needed, since the request is recorded before click() returns.
    ASSERT_EQ(runner.requests.size(), 1u);
    EXPECT_EQ(runner.requests[0].host, "127.0.0.1");
    EXPECT_EQ(runner.requests[0].port, 9999);
    EXPECT_EQ(runner.requests[0].folder, std::filesystem::path(folder.path().toStdString()));
    expect_enabled(false, false, true, true, false);
    EXPECT_EQ(QApplication::focusWidget(), cancel_button());

    // 500 of 1000 bytes is 50%. Once the title says so, the question has been answered too, so the
    // box and the choice can be checked without another wait.
    ASSERT_TRUE(eventually([&] {
        return window->windowTitle() == QStringLiteral("50% 文件傳輸---Client端");
    })) << window->windowTitle().toStdString();
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].buttons, (std::vector<std::string>{"保留两者", "替换", "停止"}));
    EXPECT_EQ(choice.load(), ExistingFileChoice::keep_both);
    EXPECT_EQ(progress_bar()->value(), 500);
    EXPECT_TRUE(window->status_text().startsWith(QStringLiteral("報告.bin  500/1000 B")))
        << window->status_text().toStdString();
    EXPECT_EQ(window->shown_status_text(), window->status_text());  // room for all of it
    EXPECT_EQ(window->from_text(), QStringLiteral("127.0.0.1:9999"));
    EXPECT_TRUE(part<QLabel>("from_label")->isVisible());

    // Lets the script go on to on_finished; Copy becomes enabled only when that has reached the
    // window.
    go_on = true;
    ASSERT_TRUE(eventually([&] { return copy_button()->isEnabled(); }));
    expect_enabled(true, true, false, true, true);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("文件傳輸---Client端"));
    EXPECT_EQ(sha256_edit()->text(), QString(64, QLatin1Char('c')));
    EXPECT_EQ(received_label()->text(), QStringLiteral("已保存 報告 (1).bin，1000 字节（1000 B）"));
    EXPECT_TRUE(desktop.notices.empty());  // the window is in front
    copy_button()->click();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), QString(64, QLatin1Char('c')));
    open_folder_button()->click();
    ASSERT_EQ(desktop.shown.size(), 1u);
    EXPECT_EQ(desktop.shown[0], folder.filePath(QStringLiteral("報告 (1).bin")));
    // The sender is remembered as host and port together, and the host box's list takes it up at
    // once.
    EXPECT_EQ(memory.senders_, (std::vector<std::string>{"127.0.0.1:9999"}));
    EXPECT_EQ(host_box()->count(), 1);
}

TEST_F(ReceiveWindowTest, ALongNameIsCutInItsMiddleAndTheNumbersAfterItStayWhole) {
    const std::string long_name =
        "a-holiday-video-from-the-summer-by-the-sea-with-everyone-2026-final-cut.mp4";
    runner.script = [&](ReceiveEvents& events, ScriptedRunner& self) {
        ReceiveProgress progress = progress_at(500, 1000);
        progress.name = long_name;
        events.on_progress(progress);
        self.wait_for_stop();
        events.on_failed(ReceiveFailure(ReceiveFailureKind::stopped, "Stopped"));
    };
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    host_box()->setEditText(QStringLiteral("127.0.0.1"));
    receive_button()->click();
    ASSERT_TRUE(eventually([&] { return progress_bar()->value() == 500; }));
    // status_text() keeps the whole text and shown_status_text() gives what the label holds after
    // cutting; the checks below compare the two.
    const QString whole = window->status_text();
    const QString shown = window->shown_status_text();
    // The two spaces belong to the part that must stay whole, so only the name may lose
    // characters.
    const QString numbers = QStringLiteral("  500/1000 B");
    EXPECT_EQ(whole, QString::fromStdString(long_name) + numbers);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("a-holiday"))) << shown.toStdString();
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("cut.mp4") + numbers)) << shown.toStdString();
    const auto* label = part<QLabel>("status_label");
    ASSERT_NE(label, nullptr);
    // Measured with the label's own font, the cut text has to fit the space inside the label's
    // margins.
    EXPECT_LE(label->fontMetrics().horizontalAdvance(shown), label->contentsRect().width());
    EXPECT_EQ(label->toolTip(), whole);
    cancel_button()->click();
    // The box follows on_failed, so the script is past its last use of long_name, which it holds
    // by reference, when the test ends.
    ASSERT_TRUE(eventually([&] { return !dialogs.boxes.empty(); }));
}

TEST_F(ReceiveWindowTest, CancelStopsTheRunAndTheBoxSaysThePartIsKept) {
    runner.script = [&](ReceiveEvents& events, ScriptedRunner& self) {
        events.on_progress(progress_at(100, 1000));
        self.wait_for_stop();
        // The failure carries the part left on disk: its 100 and 1000 bytes become "（100 B/1000
        // B）" in the box.
        events.on_failed(ReceiveFailure(
            ReceiveFailureKind::stopped, "Stopped",
            FoundPart{.path = std::filesystem::path(folder.path().toStdString()) / "報告.bin.part",
                      .length = 100,
                      .size = 1000}));
    };
    // The window is never shown in this test; setting the text and clicking work on it all the
    // same.
    host_box()->setEditText(QStringLiteral("127.0.0.1"));
    receive_button()->click();
    ASSERT_TRUE(eventually([&] { return progress_bar()->value() == 100; }));
    cancel_button()->click();
    ASSERT_TRUE(eventually([&] { return !dialogs.boxes.empty(); }));
    EXPECT_NE(dialogs.boxes[0].text.find("（100 B/1000 B）"), std::string::npos)
        << dialogs.boxes[0].text;
    // The quotes sit right around the name, so the box gives the file's name there without its
    // folder.
    EXPECT_NE(dialogs.boxes[0].text.find("“報告.bin.part”"), std::string::npos)
        << dialogs.boxes[0].text;
    EXPECT_EQ(window->status_text(), QStringLiteral("接收取消..."));
    // The same flags as before the first run: a stopped run leaves no saved file to copy from or
    // open.
    expect_enabled(true, true, false, true, false);
}

TEST_F(ReceiveWindowTest, ClosingWhileReceivingAsksGoingOnKeepsTheWindowStoppingClosesIt) {
    runner.script = [&](ReceiveEvents& events, ScriptedRunner& self) {
        events.on_progress(progress_at(1, 10));
        self.wait_for_stop();
        events.on_failed(ReceiveFailure(ReceiveFailureKind::stopped, "Stopped"));
    };
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    host_box()->setEditText(QStringLiteral("127.0.0.1"));
    receive_button()->click();
    // The answers are used up in order: the exit button gets kGoOn and the window stays, then
    // close() gets kStopAndClose.
    dialogs.answers = {kGoOn, kStopAndClose};
    exit_button()->click();
    EXPECT_TRUE(window->isVisible());
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].buttons, (std::vector<std::string>{"停止", "继续接收"}));
    window->close();
    // Checked without waiting, so the window has to be hidden by the time close() returns,
    // although the run was still waiting for its stop.
    EXPECT_FALSE(window->isVisible());
    EXPECT_EQ(dialogs.boxes.size(), 2u);  // no box about the stop itself
}

TEST_F(ReceiveWindowTest, RefusedInputIsABoxAndBrowseSetsTheFolder) {
    host_box()->setEditText(QStringLiteral("::1"));
    receive_button()->click();
    ASSERT_EQ(dialogs.boxes.size(), 1u);
    EXPECT_EQ(dialogs.boxes[0].icon, ReceiveBox::Icon::error);
    // The address is refused before a run starts: the runner gets no request and the controls stay
    // as they were.
    EXPECT_TRUE(runner.requests.empty());
    expect_enabled(true, true, false, true, false);

    // Enter in the host box presses Receive, which refuses the address again.
    QTest::keyClick(host_box()->lineEdit(), Qt::Key_Return);
    ASSERT_EQ(dialogs.boxes.size(), 2u);
    // The boxes are compared whole, so Enter has to lead to the same refusal as the click, text
    // and buttons included.
    EXPECT_EQ(dialogs.boxes[1], dialogs.boxes[0]);

    dialogs.folder_answer = QStringLiteral("/srv/chosen");
    browse_button()->click();
    // The folder dialog opens at the folder the window holds at that moment, here still the
    // default one.
    EXPECT_EQ(dialogs.folder_starts, (std::vector<QString>{folder.path()}));
    EXPECT_EQ(folder_edit()->text(), QStringLiteral("/srv/chosen"));
    // The chosen folder is remembered right away, without a run having to start first.
    EXPECT_EQ(memory.folder_, "/srv/chosen");
}

}  // namespace
}  // namespace filesend::test_support
