#pragma once
// One receiver's claim on the offer it began with BEGIN. An END waits for the
// other receivers that hold the offer of its arming; a claim lapses when its
// receiver ends, lets go or stays silent past the silence limit, so that a
// receiver that vanished without a word never keeps a file armed for good.

#include <atomic>
#include <chrono>
#include <cstdint>

namespace filesend {

using OfferClock = std::chrono::steady_clock;

// How long a receiver that holds an offer may stay silent and still count as
// receiving: the receivers' own default wait for a silent sender.
inline constexpr std::chrono::seconds kReceiverSilenceLimit{60};

class ReceiverHold {
public:
    explicit ReceiverHold(std::uint64_t arming) : arming_(arming) { heard(); }
    ReceiverHold(const ReceiverHold&) = delete;
    ReceiverHold& operator=(const ReceiverHold&) = delete;

    std::uint64_t arming() const { return arming_; }

    // A line came from the receiver.
    void heard() noexcept {
        last_heard_.store(OfferClock::now().time_since_epoch().count(), std::memory_order_relaxed);
    }
    // The receiver ended its transfer (END) or its connection.
    void let_go() noexcept { let_go_.store(true, std::memory_order_relaxed); }
    bool has_let_go() const noexcept { return let_go_.load(std::memory_order_relaxed); }

    // When the receiver stops counting as receiving unless it is heard from again.
    OfferClock::time_point silent_from(OfferClock::duration silence_limit) const noexcept {
        const OfferClock::time_point heard_at{
            OfferClock::duration(last_heard_.load(std::memory_order_relaxed))};
        return heard_at + silence_limit;
    }
    bool receiving(OfferClock::time_point now, OfferClock::duration silence_limit) const noexcept {
        return !has_let_go() && now < silent_from(silence_limit);
    }

private:
    const std::uint64_t arming_;
    std::atomic<OfferClock::rep> last_heard_{0};
    std::atomic<bool> let_go_{false};
};

}  // namespace filesend
