#pragma once
// How many offset requests a fetch keeps in flight.
//
// A fixed depth stays as given. A depth that follows the link starts at
// kStartDepth, so that a small file on loopback or a LAN never waits for a
// slow start, and is then steered by the rate the chunks arrive at, one
// round at a time (a round: as many chunks as were in flight when it began,
// and at least kMinRoundTime):
//   - what the rate needs: twice the requests that carry it over the round
//     trip (the shorter of the one given, the BEGIN's, and the fetch's first
//     chunk's, asked for while nothing was in flight), never below
//     kStartDepth;
//   - growing: the depth doubles after every round whose rate beat the best
//     one so far by a quarter while it is under what that rate needs (more
//     requests than that cannot be what raised the rate: on loopback the
//     depth never grows); two rounds in a row without a rise end the
//     growth, and the depth comes down to what the best rate needs;
//   - settled: every round it shrinks to what the recent rate needs when
//     that is under half the depth, and every kRoundsBetweenProbes rounds,
//     when the depth is under what the recent rate needs, it tries twice the
//     depth for two rounds, growing on again if the rate rose by a quarter.
// The depth never passes kMaxDepth, nor the requests whose chunks fit in
// kMemoryCeiling (bytes asked for and not yet arrived).

#include <chrono>
#include <cstdint>
#include <optional>

namespace filesend {

class DepthControl {
public:
    using Clock = std::chrono::steady_clock;

    static constexpr int kStartDepth = 16;
    static constexpr int kMaxDepth = 4096;
    static constexpr std::int64_t kMemoryCeiling = std::int64_t{64} << 20;
    static constexpr Clock::duration kMinRoundTime = std::chrono::milliseconds(2);
    static constexpr int kRoundsBetweenProbes = 16;

    // A depth that follows the link, for chunks of `chunk_size` bytes,
    // starting with nothing in flight at `start`; `round_trip` is one
    // measured before, if any.
    DepthControl(std::int64_t chunk_size, Clock::time_point start,
                 std::optional<Clock::duration> round_trip = std::nullopt);
    // A depth fixed at `depth` (at least 1).
    static DepthControl fixed(int depth);

    int depth() const { return depth_; }
    bool follows_link() const { return follows_link_; }
    // The most requests this control can ask for.
    int most_depth() const { return follows_link_ ? ceiling_ : depth_; }

    // `chunks` whole chunks of `bytes` in all arrived at `now`.
    void on_chunks(int chunks, std::int64_t bytes, Clock::time_point now);

private:
    enum class Phase { growing, settled, probing };

    explicit DepthControl(int fixed_depth);
    void end_round(double rate);
    void grow_or_settle(double rate);
    void settle();
    void follow_settled(double rate);
    void end_probe(double rate);
    // The requests that keep `rate` (bytes a second) flowing over the first
    // chunk's round trip, twice over, within the bounds.
    int needed_depth(double rate) const;
    void start_round(Clock::time_point now);

    bool follows_link_ = false;
    int depth_ = kStartDepth;
    int ceiling_ = kMaxDepth;
    std::int64_t chunk_size_ = 0;
    Phase phase_ = Phase::growing;

    Clock::time_point start_{};
    bool first_chunk_seen_ = false;
    // Unknown (no shrinking, no growth guard) until a sample arrives.
    std::optional<double> round_trip_seconds_;

    Clock::time_point round_start_{};
    std::int64_t round_bytes_ = 0;
    int round_chunks_left_ = 0;

    double best_rate_ = 0;  // growing: the best round so far
    int rounds_without_rise_ = 0;
    double last_rate_ = 0;  // the round before this one
    int settled_rounds_ = 0;
    int depth_before_probe_ = 0;
    double rate_before_probe_ = 0;
    int probe_rounds_ = 0;
};

}  // namespace filesend
