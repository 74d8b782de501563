#include "client/depth_control.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace filesend {
namespace {

constexpr std::int64_t kChunk = 32768;
constexpr int kCeiling = static_cast<int>(DepthControl::kMemoryCeiling / kChunk);

// A stretch of a transfer: the rate the slowest part of the path carries
// (bytes a second), the round trip, and how many chunks it lasts.
struct Stretch {
    double rate;
    double round_trip;
    int chunks;
};

struct Outcome {
    int final_depth = 0;
    int least_depth = 0;
    int most_depth = 0;
    double last_stretch_rate = 0;  // over the second half of the last stretch
};

// Feeds the control the arrivals of a link that carries the smaller of its
// rate and what the depth lets through a round trip, one chunk at a time.
// `first_wait` holds the first chunk back longer (a sender reading it from a
// cold disk); with `begin_measured` the control knows the round trip of BEGIN.
Outcome follow(const std::vector<Stretch>& stretches, double first_wait, bool begin_measured) {
    using Clock = DepthControl::Clock;
    const Clock::time_point start{};
    const double round_trip = stretches.front().round_trip;
    DepthControl control(kChunk, start,
                         begin_measured ? std::optional(std::chrono::duration_cast<Clock::duration>(
                                              std::chrono::duration<double>(round_trip)))
                                        : std::nullopt);
    Outcome outcome{control.depth(), control.depth(), control.depth(), 0};
    double now = round_trip + first_wait;  // the first request's way out and back
    for (std::size_t s = 0; s < stretches.size(); ++s) {
        const Stretch& stretch = stretches[s];
        const bool last = s + 1 == stretches.size();
        double measure_from = 0;
        for (int i = 0; i < stretch.chunks; ++i) {
            if (last && i == stretch.chunks / 2) measure_from = now;
            const double carried = std::min(
                stretch.rate, control.depth() * static_cast<double>(kChunk) / stretch.round_trip);
            now += static_cast<double>(kChunk) / carried;
            control.on_chunks(1, kChunk,
                              start + std::chrono::duration_cast<Clock::duration>(
                                          std::chrono::duration<double>(now)));
            outcome.least_depth = std::min(outcome.least_depth, control.depth());
            outcome.most_depth = std::max(outcome.most_depth, control.depth());
        }
        if (last) {
            const int measured = stretch.chunks - stretch.chunks / 2;
            outcome.last_stretch_rate =
                measured * static_cast<double>(kChunk) / (now - measure_from);
        }
    }
    outcome.final_depth = control.depth();
    return outcome;
}

struct Case {
    const char* name;
    std::vector<Stretch> stretches;
    int final_low;  // the depth at the end lies in [final_low, final_high]
    int final_high;
    int most_high;  // and never went past this
    double fill;    // the share of the last stretch's rate reached at its end
    double first_wait = 0;
    bool begin_measured = false;
};

constexpr double k100Mbit = 100e6 / 8;
constexpr double k1Gbit = 1e9 / 8;

// At 100 Mbit/s and 80 ms, 31 requests fill the link and 16 reach half its
// rate; the control keeps about twice what fills it, and a probe twice that.
const std::vector<Case>& cases() {
    static const std::vector<Case> table = {
        {"LongFatLinkGrowsUntilFull", {{k100Mbit, 0.080, 3000}}, 31, 128, 128, 0.95},
        // On loopback the CPU, not the depth, sets the rate.
        {"LoopbackStaysSmall", {{2e9, 50e-6, 20000}}, 16, 16, 16, 0.99},
        {"GigabitLanStaysSmall", {{k1Gbit, 0.2e-3, 5000}}, 16, 16, 16, 0.99},
        // 8.6 requests fill it: the control keeps twice that.
        {"GigabitAtTwoMillisecondsStaysSmall", {{k1Gbit, 2e-3, 5000}}, 16, 18, 32, 0.99},
        // 625 MB in flight would fill it: the memory ceiling holds.
        {"BeyondTheMemoryCeilingStopsThere",
         {{10 * k1Gbit, 0.5, 40000}},
         kCeiling,
         kCeiling,
         kCeiling,
         0.1},
        // The writer falls to 1 MB/s: the depth the link needed is not kept.
        {"ShrinksWhenTheRateFalls",
         {{k100Mbit, 0.080, 2000}, {1e6, 0.080, 600}},
         16,
         16,
         128,
         0.99},
        // A first chunk from a cold disk looks like a long round trip; the
        // BEGIN's shows there is no link to fill.
        {"LoopbackWithAColdFirstChunkStaysSmall",
         {{2e9, 50e-6, 20000}},
         16,
         16,
         16,
         0.99,
         0.03,
         true},
        {"LongFatLinkGrowsWithTheBeginRoundTripKnown",
         {{k100Mbit, 0.080, 3000}},
         31,
         128,
         128,
         0.95,
         0,
         true},
        // A slow start of the writer, then the link's full rate: probing finds it.
        {"GrowsAgainWhenTheRateCanRise",
         {{1e6, 0.080, 300}, {k100Mbit, 0.080, 4000}},
         31,
         128,
         128,
         0.9},
    };
    return table;
}

void PrintTo(const Case& c, std::ostream* out) { *out << c.name; }

class DepthControlFollows : public testing::TestWithParam<Case> {};

TEST_P(DepthControlFollows, TheLink) {
    const Case& c = GetParam();
    const Outcome outcome = follow(c.stretches, c.first_wait, c.begin_measured);
    SCOPED_TRACE(testing::Message()
                 << "final " << outcome.final_depth << ", least " << outcome.least_depth
                 << ", most " << outcome.most_depth << ", rate " << outcome.last_stretch_rate);
    EXPECT_GE(outcome.final_depth, c.final_low);
    EXPECT_LE(outcome.final_depth, c.final_high);
    EXPECT_LE(outcome.most_depth, c.most_high);
    EXPECT_GE(outcome.least_depth, DepthControl::kStartDepth);
    EXPECT_GE(outcome.last_stretch_rate, c.fill * c.stretches.back().rate);
}

INSTANTIATE_TEST_SUITE_P(Table, DepthControlFollows, testing::ValuesIn(cases()),
                         [](const testing::TestParamInfo<Case>& info) { return info.param.name; });

TEST(DepthControl, StartsAtTheStartDepthAndKeepsAFixedOne) {
    const DepthControl::Clock::time_point start{};
    EXPECT_EQ(DepthControl(kChunk, start).depth(), DepthControl::kStartDepth);
    EXPECT_EQ(DepthControl(kChunk, start).most_depth(), kCeiling);

    DepthControl fixed = DepthControl::fixed(5);
    for (int i = 1; i <= 1000; ++i) fixed.on_chunks(1, kChunk, start + std::chrono::seconds(i));
    EXPECT_EQ(fixed.depth(), 5);
    EXPECT_EQ(fixed.most_depth(), 5);
    EXPECT_FALSE(fixed.follows_link());
    EXPECT_THROW(DepthControl::fixed(0), std::invalid_argument);
}

TEST(DepthControl, TheCeilingIsTheMemoryOrTheRequestBound) {
    const DepthControl::Clock::time_point start{};
    EXPECT_EQ(kCeiling, 2048);
    // Small chunks: the request bound is the lower one.
    EXPECT_EQ(DepthControl(1024, start).most_depth(), DepthControl::kMaxDepth);
}

}  // namespace
}  // namespace filesend
