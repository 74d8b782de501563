#pragma once
// The transfer rate over the last second or so, from samples of a growing
// byte count taken by the progress printer.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <deque>

namespace filesend {

class RateMeter {
public:
    using Clock = std::chrono::steady_clock;

    explicit RateMeter(Clock::duration window = std::chrono::seconds(1)) : window_(window) {}

    // Records the count at the time; returns the bytes per second over the
    // window (0 until two samples lie apart in time).
    double sample(std::int64_t bytes, Clock::time_point now);

private:
    struct Sample {
        Clock::time_point at;
        std::int64_t bytes;
    };
    Clock::duration window_;
    std::deque<Sample> samples_;
};

}  // namespace filesend
