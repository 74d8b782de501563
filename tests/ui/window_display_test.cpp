/*
 * Pins down how the window's display state clamps progress, drops repeated values, groups changes
 * and takes updates from other threads. Each test gives a WindowDisplay a view that only records,
 * then compares the recorded snapshots and messages, or the display's own getters, with what is
 * expected. Changes on the test's own thread reach the view before the call returns unless a batch
 * is open. A worker's changes arrive through the event loop, so that test must process events
 * before it counts.
 */
#include "ui/window_display.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QTest>
#include <chrono>
#include <future>
#include <string>
#include <vector>

namespace filesend {
namespace {

using namespace std::chrono_literals;

// Keeps a copy of each snapshot, so the length of the list is the number of refreshes. Tests
// declare the view before the display, which refers to it and so must go first.
class RecordingView final : public DisplayView {
public:
    void show_snapshot(const DisplaySnapshot& snapshot) override { snapshots.push_back(snapshot); }
    void show_message_box(const QString& text) override { messages.push_back(text); }

    std::vector<DisplaySnapshot> snapshots;
    std::vector<QString> messages;
};

TEST(WindowDisplay, StartsWithTheIdleWindowsDisplay) {
    RecordingView view;
    WindowDisplay display(view);
    const DisplaySnapshot shown = display.snapshot();
    EXPECT_EQ(shown.status_text, "");
    EXPECT_EQ(shown.progress_max, 100);
    EXPECT_EQ(shown.progress_position, 0);
    EXPECT_TRUE(shown.enabled(Button::Browse));
    EXPECT_TRUE(shown.enabled(Button::Send));
    EXPECT_FALSE(shown.enabled(Button::Cancel));
    EXPECT_TRUE(shown.enabled(Button::Exit));
}

TEST(WindowDisplay, KeepsThePositionWithinTheRange) {
    struct Case {
        const char* name;
        std::int32_t max;
        std::int32_t position;
        std::int32_t later_max;  // -2: the maximum stays
        std::int32_t expected_max;
        std::int32_t expected_position;
    };
    const Case cases[] = {
        {"inside", 1000, 400, -2, 1000, 400},
        {"below zero", 1000, -5, -2, 1000, 0},
        {"above the maximum", 1000, 1500, -2, 1000, 1000},
        {"largest values", INT32_MAX, INT32_MAX, -2, INT32_MAX, INT32_MAX},
        {"maximum lowered under it", 1000, 800, 300, 300, 300},
        {"empty range", 0, 10, -2, 0, 0},
        {"negative maximum", 1000, 10, -1, 0, 0},
    };
    // A new maximum pulls the position along: 800 under a maximum lowered to 300 becomes 300, and
    // a maximum of -1 counts as 0 and takes 10 to 0.
    for (const auto& c : cases) {
        RecordingView view;
        WindowDisplay display(view);
        display.set_progress_max(c.max);
        display.set_progress_position(c.position);
        // -1 is itself a case, so -2 marks no second change.
        if (c.later_max != -2) display.set_progress_max(c.later_max);
        EXPECT_EQ(display.progress_position(), c.expected_position) << c.name;
        EXPECT_EQ(display.snapshot().progress_max, c.expected_max) << c.name;
        ASSERT_FALSE(view.snapshots.empty()) << c.name;
        // The view must get the clamped position, not the one passed in.
        EXPECT_EQ(view.snapshots.back().progress_position, c.expected_position) << c.name;
    }
}

TEST(WindowDisplay, ChangesOnTheWindowsThreadShowAtOnceAndRepeatsShowNothing) {
    RecordingView view;
    WindowDisplay display(view);
    display.set_status_text("传输取消...");
    display.set_button_enabled(Button::Cancel, true);
    ASSERT_EQ(view.snapshots.size(), 2u);
    EXPECT_EQ(view.snapshots.back().status_text, "传输取消...");
    EXPECT_TRUE(view.snapshots.back().enabled(Button::Cancel));

    display.set_status_text("传输取消...");
    display.set_button_enabled(Button::Cancel, true);
    EXPECT_EQ(view.snapshots.size(), 2u);
}

TEST(WindowDisplay, ABatchShowsItsChangesTogetherWhenTheOutermostEnds) {
    RecordingView view;
    WindowDisplay display(view);
    {
        const WindowDisplay::Batch outer(display);
        display.set_button_enabled(Button::Send, false);
        {
            const WindowDisplay::Batch inner(display);
            display.set_button_enabled(Button::Cancel, true);
        }
        display.set_progress_max(5000);
        // The inner batch has already ended; only the outer one's end may show the changes.
        EXPECT_TRUE(view.snapshots.empty());
    }
    ASSERT_EQ(view.snapshots.size(), 1u);
    EXPECT_FALSE(view.snapshots[0].enabled(Button::Send));
    EXPECT_TRUE(view.snapshots[0].enabled(Button::Cancel));
    EXPECT_EQ(view.snapshots[0].progress_max, 5000);

    { const WindowDisplay::Batch unchanged(display); }
    EXPECT_EQ(view.snapshots.size(), 1u) << "a batch without changes refreshes nothing";
}

TEST(WindowDisplay, AMessageInABatchFirstShowsTheChangesBeforeIt) {
    // One list for both kinds of event, because two lists could not tell which came first.
    struct OrderView final : DisplayView {
        void show_snapshot(const DisplaySnapshot& snapshot) override {
            events.push_back("snapshot " + snapshot.status_text);
        }
        void show_message_box(const QString& text) override {
            events.push_back("message " + text.toStdString());
        }
        std::vector<std::string> events;
    } view;
    WindowDisplay display(view);
    {
        const WindowDisplay::Batch batch(display);
        display.set_status_text("a");
        // Shows the pending text at once although the batch is open. Nothing is left to show when
        // the batch ends, hence exactly two events.
        display.show_message("b");
    }
    const std::vector<std::string> expected{"snapshot a", "message b"};
    EXPECT_EQ(view.events, expected);
}

TEST(WindowDisplay, MessagesOnTheWindowsThreadReachTheBoxBeforeReturning) {
    RecordingView view;
    WindowDisplay display(view);
    display.show_message("文件不存在，请选择文件！");
    // No events were processed since the call, so the box was reached directly and not through a
    // queue.
    ASSERT_EQ(view.messages.size(), 1u);
    EXPECT_EQ(view.messages.front(), QStringLiteral("文件不存在，请选择文件！"));
}

TEST(WindowDisplay, FileNameMirrorGivesTheFileSystemsBytes) {
    RecordingView view;
    WindowDisplay display(view);
    display.set_file_name(QStringLiteral("/tmp/文件 1.bin"));
    EXPECT_EQ(display.file_name(), "/tmp/文件 1.bin");
    display.set_file_name(QString());
    EXPECT_EQ(display.file_name(), "");
}

// Tens of thousands of updates from another thread while the window's thread
// is busy must neither wait for it nor queue one refresh each: one refresh
// follows, and it shows the latest state.
TEST(WindowDisplay, UpdatesFromAnotherThreadCoalesceIntoOneRefreshOfTheLatestState) {
    RecordingView view;
    WindowDisplay display(view);
    // Raised from 100, since positions up to 60000 would otherwise be clamped and later ones
    // dropped as repeats.
    display.set_progress_max(1'000'000);
    // Read after the line above, which already caused a refresh.
    const std::size_t before = view.snapshots.size();
    constexpr int kUpdates = 20000;

    for (int round = 1; round <= 2; ++round) {
        auto worker = std::async(std::launch::async, [&display, round] {
            for (int i = 1; i <= kUpdates; ++i) {
                display.set_status_text("当前传输位置" + std::to_string(i) + "/大小1");
                // Round 1 covers 20001 to 40000 and round 2 40001 to 60000, so no position repeats
                // and the first round's last value cannot pass for the second's.
                display.set_progress_position(round * kUpdates + i);
            }
            // Made last, and different in each round, so it shows only if the refresh carries the
            // final state.
            display.set_button_enabled(Button::Send, round % 2 == 0);
        });
        // This thread processes no events meanwhile, so a worker that waited
        // for it would not finish.
        const bool finished_alone = worker.wait_for(10s) == std::future_status::ready;
        // The future from std::async waits for its worker when destroyed, so a worker stuck on
        // this thread would block the return from the failed ASSERT.
        if (!finished_alone) {
            // Release it so that the failure does not hang the run.
            (void)QTest::qWaitFor([&] { return worker.wait_for(0s) == std::future_status::ready; },
                                  10000);
        }
        ASSERT_TRUE(finished_alone) << "round " << round;
        // Round 2 starts with the one refresh round 1 caused.
        EXPECT_EQ(view.snapshots.size(), before + round - 1) << "nothing shown before the refresh";

        const bool shown = QTest::qWaitFor(
            [&] {
                return !view.snapshots.empty() &&
                       view.snapshots.back().progress_position == round * kUpdates + kUpdates;
            },
            5000);
        ASSERT_TRUE(shown) << "round " << round;
        // Let any further (wrongly queued) refreshes run before counting.
        QTest::qWait(3 * static_cast<int>(WindowDisplay::kRefreshInterval.count()));
        EXPECT_EQ(view.snapshots.size(), before + round) << "round " << round;
        const DisplaySnapshot& latest = view.snapshots.back();
        EXPECT_EQ(latest.status_text, "当前传输位置" + std::to_string(kUpdates) + "/大小1");
        EXPECT_EQ(latest.enabled(Button::Send), round % 2 == 0);
    }
}

}  // namespace
}  // namespace filesend
