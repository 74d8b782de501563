#include "controller/paced_refresh.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <string>

namespace filesend {
namespace {

using namespace std::chrono_literals;

// The view's side: counts what was asked for; the test plays the window's
// thread and runs refresh_now when it likes.
class PacedRefreshTest : public ::testing::Test {
protected:
    std::atomic<int> calls_asked{0};
    std::atomic<long long> delay_ms{0};
    int refreshes = 0;
    std::string shown;
    std::string latest;  // the state a refresh reads
    PacedRefresh refresh{[this](std::chrono::milliseconds delay) {
                             delay_ms.store(delay.count());
                             ++calls_asked;
                         },
                         [this] {
                             ++refreshes;
                             shown = latest;
                         }};
};

TEST_F(PacedRefreshTest, RequestsFromAnotherThreadAskTheViewOnceAndRefreshNothingYet) {
    constexpr int kRequests = 20000;
    for (int round = 1; round <= 2; ++round) {
        SCOPED_TRACE(round);
        auto worker = std::async(std::launch::async, [this] {
            for (int i = 0; i < kRequests; ++i) refresh.request();
        });
        ASSERT_EQ(worker.wait_for(10s), std::future_status::ready);
        EXPECT_EQ(calls_asked.load(), round);
        EXPECT_EQ(delay_ms.load(), PacedRefresh::kInterval.count());
        EXPECT_EQ(refreshes, round - 1) << "a request itself refreshes nothing";

        refresh.refresh_now();  // the call comes, on the window's thread
        EXPECT_EQ(refreshes, round);
        EXPECT_EQ(refresh.refresh_count(), static_cast<std::uint64_t>(round));
    }
}

TEST_F(PacedRefreshTest, TheRefreshShowsTheStateAsItIsWhenItRuns) {
    latest = "first";
    refresh.request();
    latest = "second";
    refresh.request();  // merged into the call already asked for
    EXPECT_EQ(calls_asked.load(), 1);
    refresh.refresh_now();
    EXPECT_EQ(shown, "second");
}

// A handler's refresh_now counts as the refresh asked for; a change after it
// must still ask for one of its own, or the last change would never show.
TEST_F(PacedRefreshTest, ARequestAfterRefreshNowAsksAgain) {
    refresh.request();
    refresh.refresh_now();
    refresh.request();
    EXPECT_EQ(calls_asked.load(), 2);
    refresh.refresh_now();
    EXPECT_EQ(refreshes, 2);
}

}  // namespace
}  // namespace filesend
