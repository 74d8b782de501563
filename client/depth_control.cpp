/*
 * Steers the number of requests in flight by the rate at which chunks arrive. on_chunks() gathers
 * bytes into a round; when it is over, end_round() hands its rate to the handler of the current
 * phase, which may change the depth or the phase. start_round() must follow, since it reads the
 * new depth as the next round's chunk count. Times come from the caller; no clock is read here.
 */
#include "client/depth_control.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace filesend {
namespace {

// A round whose rate beats the reference by this much is a rise.
constexpr double kRise = 1.25;
// Rounds in a row without a rise that end the growth, and that end a probe.
constexpr int kRoundsToGiveUp = 2;
// The depth kept over what fills the link, for the swings of the rate and
// of the round trip.
constexpr double kHeadroom = 2.0;

}  // namespace

// The memory ceiling over the chunk size bounds the depth, held between kStartDepth and kMaxDepth:
// chunks of 65536 bytes give 1024.
DepthControl::DepthControl(std::int64_t chunk_size, Clock::time_point start,
                           std::optional<Clock::duration> round_trip)
    : follows_link_(true),
      ceiling_(static_cast<int>(
          std::clamp<std::int64_t>(kMemoryCeiling / chunk_size, kStartDepth, kMaxDepth))),
      chunk_size_(chunk_size),
      start_(start) {
    if (chunk_size <= 0) throw std::invalid_argument("The chunk size must be positive");
    if (round_trip) round_trip_seconds_ = std::chrono::duration<double>(*round_trip).count();
    start_round(start);
}

DepthControl::DepthControl(int fixed_depth) : depth_(fixed_depth), ceiling_(fixed_depth) {
    if (fixed_depth < 1) throw std::invalid_argument("The request depth must be at least 1");
}

DepthControl DepthControl::fixed(int depth) { return DepthControl(depth); }

void DepthControl::on_chunks(int chunks, std::int64_t bytes, Clock::time_point now) {
    if (!follows_link_ || chunks <= 0) return;
    // Just the first chunk is timed as a round trip, since later ones also wait behind others in
    // flight. The shorter of it and the sample given counts.
    if (!first_chunk_seen_) {
        first_chunk_seen_ = true;
        const double first_chunk = std::chrono::duration<double>(now - start_).count();
        round_trip_seconds_ = std::min(round_trip_seconds_.value_or(first_chunk), first_chunk);
    }
    round_bytes_ += bytes;
    round_chunks_left_ -= chunks;
    const Clock::duration elapsed = now - round_start_;
    // Both limits must be met: a round whose chunks came in under kMinRoundTime goes on gathering.
    // The division below therefore has a nonzero time.
    if (round_chunks_left_ > 0 || elapsed < kMinRoundTime) return;
    end_round(static_cast<double>(round_bytes_) / std::chrono::duration<double>(elapsed).count());
    start_round(now);
}

void DepthControl::start_round(Clock::time_point now) {
    round_start_ = now;
    round_bytes_ = 0;
    round_chunks_left_ = depth_;
}

void DepthControl::end_round(double rate) {
    switch (phase_) {
        case Phase::growing:
            grow_or_settle(rate);
            break;
        case Phase::settled:
            follow_settled(rate);
            break;
        case Phase::probing:
            end_probe(rate);
            break;
    }
}

void DepthControl::grow_or_settle(double rate) {
    // After a best of 100, a round at 120 misses 125, counts as no rise and lifts the best to 120,
    // so the next must reach 150. A rise at a depth that already suffices counts as none too.
    if (rate >= kRise * best_rate_ && depth_ < needed_depth(rate)) {
        best_rate_ = rate;
        rounds_without_rise_ = 0;
        depth_ = std::min(2 * depth_, ceiling_);
        return;
    }
    best_rate_ = std::max(best_rate_, rate);
    if (++rounds_without_rise_ >= kRoundsToGiveUp) settle();
}

void DepthControl::settle() {
    depth_ = std::min(depth_, needed_depth(best_rate_));
    phase_ = Phase::settled;
    settled_rounds_ = 0;
    last_rate_ = best_rate_;
}

void DepthControl::follow_settled(double rate) {
    // The better of two rounds, so that one slow round cannot shrink the depth. At depth 100, a
    // need of 49 shrinks it and 50 does not.
    const double recent = std::max(rate, last_rate_);
    last_rate_ = rate;
    const int needed = needed_depth(recent);
    if (needed < depth_ / 2) depth_ = needed;
    if (++settled_rounds_ % kRoundsBetweenProbes != 0 || depth_ >= needed) return;
    // Kept for end_probe(), which goes back to both when two rounds bring no rise.
    depth_before_probe_ = depth_;
    rate_before_probe_ = recent;
    depth_ = std::min(2 * depth_, ceiling_);
    probe_rounds_ = 0;
    phase_ = Phase::probing;
}

void DepthControl::end_probe(double rate) {
    if (rate >= kRise * rate_before_probe_) {
        phase_ = Phase::growing;
        best_rate_ = rate;
        rounds_without_rise_ = 0;
        depth_ = std::min(2 * depth_, ceiling_);
        return;
    }
    if (++probe_rounds_ < kRoundsToGiveUp) return;
    depth_ = depth_before_probe_;
    phase_ = Phase::settled;
    settled_rounds_ = 0;
    last_rate_ = rate_before_probe_;
}

int DepthControl::needed_depth(double rate) const {
    if (!round_trip_seconds_) return ceiling_;
    // 100000000 bytes a second over 0.05 s in chunks of 65536 bytes give 2 * 5000000 / 65536 =
    // 152.6, so 153 requests.
    const double chunks =
        std::ceil(kHeadroom * rate * *round_trip_seconds_ / static_cast<double>(chunk_size_));
    if (!(chunks < static_cast<double>(ceiling_))) return ceiling_;
    return std::max(kStartDepth, static_cast<int>(chunks));
}

}  // namespace filesend
