// The Qt window's half of a paced refresh: requests from connection threads
// reach the window's thread as one queued call and one timer.
#include "ui/window_thread_timer.h"

#include <gtest/gtest.h>

#include <QTest>
#include <atomic>
#include <chrono>
#include <future>

#include "controller/paced_refresh.h"

namespace filesend {
namespace {

using namespace std::chrono_literals;

// Tens of thousands of requests from another thread while the window's
// thread is busy must neither wait for it nor queue one refresh each: one
// refresh follows, and none before it.
TEST(WindowThreadTimer, RequestsFromAnotherThreadCoalesceIntoOneRefresh) {
    std::atomic<int> refreshes{0};
    PacedRefresh* paced = nullptr;
    WindowThreadTimer timer([&] { paced->refresh_now(); });
    PacedRefresh refresh([&](std::chrono::milliseconds delay) { timer.call_after(delay); },
                         [&] { ++refreshes; });
    paced = &refresh;
    constexpr int kRequests = 20000;

    for (int round = 1; round <= 2; ++round) {
        auto worker = std::async(std::launch::async, [&refresh] {
            for (int i = 0; i < kRequests; ++i) refresh.request();
        });
        // This thread processes no events meanwhile, so a worker that waited
        // for it would not finish.
        const bool finished_alone = worker.wait_for(10s) == std::future_status::ready;
        if (!finished_alone) {
            // Release it so that the failure does not hang the run.
            (void)QTest::qWaitFor([&] { return worker.wait_for(0s) == std::future_status::ready; },
                                  10000);
        }
        ASSERT_TRUE(finished_alone) << "round " << round;
        EXPECT_EQ(refreshes.load(), round - 1) << "nothing refreshed before the event loop ran";

        ASSERT_TRUE(QTest::qWaitFor([&] { return refreshes.load() == round; }, 5000));
        // Let any further (wrongly queued) refreshes run before counting.
        QTest::qWait(3 * static_cast<int>(PacedRefresh::kInterval.count()));
        EXPECT_EQ(refreshes.load(), round);
        EXPECT_EQ(refresh.refresh_count(), static_cast<std::uint64_t>(round));
    }
}

}  // namespace
}  // namespace filesend
