#pragma once
// The receive's rate over the last two seconds or so, from the byte counts
// each refresh of the window sees.

#include <chrono>
#include <cstdint>
#include <deque>

namespace filesend {

class ReceiveRate {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr Clock::duration kWindow = std::chrono::seconds(2);

    // Records the count at the time; returns bytes a second over the window,
    // 0 until two samples lie apart in time. A count lower than the last
    // (a new receive) starts afresh.
    double sample(std::int64_t bytes, Clock::time_point now);
    void reset() { samples_.clear(); }

private:
    struct Sample {
        Clock::time_point at;
        std::int64_t bytes;
    };
    std::deque<Sample> samples_;
};

}  // namespace filesend
