#include "tools/common/rate_meter.h"

namespace filesend {

double RateMeter::sample(std::int64_t bytes, Clock::time_point now) {
    samples_.push_back({now, bytes});
    // Keep one sample at or before the window's start so the span covers it.
    while (samples_.size() > 2 && now - samples_[1].at >= window_) samples_.pop_front();
    const Sample& oldest = samples_.front();
    const std::chrono::duration<double> span = now - oldest.at;
    if (span.count() <= 0) return 0;
    return static_cast<double>(bytes - oldest.bytes) / span.count();
}

}  // namespace filesend
