/*
 * Keeps recent byte counts and divides the bytes gained since the oldest by the time passed: 3000
 * more bytes after 1.5 s give 2000 a second.
 */
#include "controller/receive_rate.h"

namespace filesend {

double ReceiveRate::sample(std::int64_t bytes, Clock::time_point now) {
    if (!samples_.empty() && bytes < samples_.back().bytes) samples_.clear();
    samples_.push_back({now, bytes});
    while (samples_.size() > 1 && now - samples_.front().at > kWindow) samples_.pop_front();
    const Sample& first = samples_.front();
    const std::chrono::duration<double> span = now - first.at;
    if (span.count() <= 0) return 0;
    return static_cast<double>(bytes - first.bytes) / span.count();
}

}  // namespace filesend
