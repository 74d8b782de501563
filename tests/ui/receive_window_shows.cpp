/*
 * Plays scripted runs through the window and checks how a file's name and digest come out on
 * screen. start_receiving leaves its run waiting for a stop, so a caller has to press Cancel and
 * wait for Receive before the next run; finish_receive returns once Copy is enabled, with the
 * saved file's row and digest filled in. The three checks build on these two calls and then
 * measure the drawn labels and the digest box.
 */
#include "tests/ui/receive_window_shows.h"

#include <QFontMetrics>
#include <QImage>

#include "tests/ui/drawn_text.h"

namespace filesend::test_support {
namespace {

// The underscores and the tails of g, j, p, q and y reach below the baseline, where a label that
// is too low would cut them off first.
const std::string kUnderscoredName = "a_b_c_gjpqy.bin";

ReceiveProgress receiving(const std::string& name) {
    ReceiveProgress progress;
    progress.phase = ReceivePhase::receiving;
    progress.name = name;
    progress.size = 1000;
    progress.done = 500;
    return progress;
}

// Compares the ink rows of the label as drawn with those of the same text drawn unclipped, so a
// row lost at the top or bottom fails the check.
void expect_drawn_whole(const QLabel& label) {
    SCOPED_TRACE(label.objectName().toStdString() + ": " + label.text().toStdString());
    const QImage drawn = drawn_label(label);
    EXPECT_EQ(rows_with_ink(drawn), rows_with_ink(unclipped_text(label)));
}

}  // namespace

void ReceiveWindowShows::start_receiving(const std::string& name) {
    // The name is copied into the script, since the script is still waiting when this function
    // returns.
    runner.script = [name](ReceiveEvents& events, ScriptedRunner& self) {
        events.on_progress(receiving(name));
        self.wait_for_stop();
        events.on_failed(ReceiveFailure(ReceiveFailureKind::stopped, "Stopped"));
    };
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    host_box()->setEditText(QStringLiteral("127.0.0.1"));
    receive_button()->click();
    ASSERT_TRUE(eventually([&] { return progress_bar()->value() == 500; }));
}

void ReceiveWindowShows::finish_receive(const std::string& name) {
    const std::filesystem::path final_path =
        std::filesystem::path(folder.path().toStdString()) / name;
    runner.script = [name, final_path](ReceiveEvents& events, ScriptedRunner&) {
        ReceiveResult result;
        result.final_path = final_path;
        result.name = name;
        result.offered_name = name;
        result.size = 1000;
        result.sha256_hex = std::string(64, 'd');
        events.on_finished(result);
    };
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    host_box()->setEditText(QStringLiteral("127.0.0.1"));
    receive_button()->click();
    ASSERT_TRUE(eventually([&] { return copy_button()->isEnabled(); }));
}

void ReceiveWindowShows::expect_names_drawn_whole() {
    start_receiving(kUnderscoredName);
    const auto* status = part<QLabel>("status_label");
    ASSERT_NE(status, nullptr);
    ASSERT_TRUE(status->text().startsWith(QString::fromStdString(kUnderscoredName)));
    expect_drawn_whole(*status);
    cancel_button()->click();
    // The first run has to be over before finish_receive replaces the script and presses Receive
    // again.
    ASSERT_TRUE(eventually([&] { return receive_button()->isEnabled(); }));

    finish_receive(kUnderscoredName);
    ASSERT_TRUE(received_label()->text().contains(QString::fromStdString(kUnderscoredName)));
    expect_drawn_whole(*received_label());
    expect_drawn_whole(*status);
}

void ReceiveWindowShows::expect_long_saved_name_cut() {
    const std::string long_name =
        "a_holiday_video_from_the_summer_by_the_sea_with_everyone_gjpqy_2026_final_cut.mp4";
    finish_receive(long_name);
    const QLabel& label = *received_label();
    const QString whole = QStringLiteral("已保存 ") + QString::fromStdString(long_name) +
                          QStringLiteral("，1000 字节（1000 B）");
    EXPECT_EQ(label.toolTip(), whole);
    const QString shown = label.text();
    EXPECT_TRUE(shown.startsWith(QStringLiteral("已保存 a_holiday"))) << shown.toStdString();
    // U+2026 is the ellipsis character; the digits 2026 in the name do not match it.
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith(QStringLiteral("cut.mp4，1000 字节（1000 B）")))
        << shown.toStdString();
    EXPECT_LE(label.fontMetrics().horizontalAdvance(shown), label.contentsRect().width());
    // Within the window, and as far from its right edge as from its left.
    const QRect in_window(label.mapTo(window.get(), QPoint(0, 0)), label.size());
    // right() is left + width - 1: with left at 10 in a window 400 wide, the last pixel may be at
    // 390 at most.
    EXPECT_LE(in_window.right() + in_window.left(), window->width()) << in_window.right();
    expect_drawn_whole(label);
}

void ReceiveWindowShows::expect_whole_digest() {
    finish_receive("a.bin");
    QLineEdit& edit = *sha256_edit();
    const QString digest = edit.text();
    ASSERT_EQ(digest.size(), 64);
    // Were the box too narrow, showing its end would scroll its start away.
    const auto cursor_x = [&edit](int position) {
        edit.setCursorPosition(position);
        return edit.inputMethodQuery(Qt::ImCursorRectangle).toRect().center().x();
    };
    const int start = cursor_x(0);
    const int end = cursor_x(64);
    // The distance equals the text's full advance only if nothing scrolled between the two
    // measurements; a scroll would make it shorter.
    EXPECT_EQ(end - start, edit.fontMetrics().horizontalAdvance(digest));
    EXPECT_LE(end, edit.contentsRect().right());
}

}  // namespace filesend::test_support
