#pragma once
// The fetch program's progress bar: bytes, percentage, rate and time left,
// redrawn in place at most ten times a second. Drawn only on a terminal.

#include <chrono>
#include <cstdint>
#include <cstdio>

#include "tools/common/rate_meter.h"

namespace filesend {

class FetchProgress {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kRedrawInterval{100};

    // Draws nothing unless `enabled`.
    FetchProgress(std::FILE* out, bool enabled, std::int64_t size);
    // A bar left drawn by a failure gets its line ended, so the error text
    // that follows starts on a line of its own.
    ~FetchProgress();
    FetchProgress(const FetchProgress&) = delete;
    FetchProgress& operator=(const FetchProgress&) = delete;

    // `done` bytes of the file are in place (resumed bytes included).
    void update(std::int64_t done);
    // Draws the final state and ends the line.
    void finish(std::int64_t done);

private:
    void draw(std::int64_t done, Clock::time_point now);

    std::FILE* out_;
    bool enabled_;
    std::int64_t size_;
    RateMeter rate_;
    Clock::time_point last_draw_{};
    bool drawn_ = false;
};

}  // namespace filesend
