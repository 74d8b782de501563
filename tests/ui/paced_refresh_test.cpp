#include "ui/paced_refresh.h"

#include <gtest/gtest.h>

#include <QTest>
#include <atomic>
#include <chrono>
#include <future>

namespace filesend {
namespace {

using namespace std::chrono_literals;

// Tens of thousands of requests from another thread while the window's
// thread is busy must neither wait for it nor queue one refresh each: one
// refresh follows, and none before it.
TEST(PacedRefresh, RequestsFromAnotherThreadCoalesceIntoOneRefresh) {
    std::atomic<int> refreshes{0};
    PacedRefresh refresh([&] { ++refreshes; });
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

TEST(PacedRefresh, RefreshNowDoesNotWaitForTheInterval) {
    int refreshes = 0;
    PacedRefresh refresh([&] { ++refreshes; });
    refresh.refresh_now();
    EXPECT_EQ(refreshes, 1);
    // A request after it still leads to a refresh of its own.
    refresh.request();
    EXPECT_TRUE(QTest::qWaitFor([&] { return refreshes == 2; }, 5000));
}

}  // namespace
}  // namespace filesend
