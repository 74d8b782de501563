/*
 * Limits the costly look with two atomics shared by the asking threads: the exchange on next_look_
 * picks the one that looks, and seen_ carries its answer to the others.
 */
#include "core/mapped_writers.h"

#include <utility>

namespace filesend {

MappedWriterWatch& MappedWriterWatch::operator=(MappedWriterWatch&& other) noexcept {
    seen_.store(other.seen_.load());
    next_look_.store(other.next_look_.load());
    return *this;
}

bool MappedWriterWatch::seen(const UniqueFd& file, Clock::time_point now) noexcept {
    if (seen_.load()) return true;
    const Clock::rep now_count = now.time_since_epoch().count();
    Clock::rep due = next_look_.load();
    // The one that moves the next look on looks; the others take the last answer.
    if (now_count < due || !next_look_.compare_exchange_strong(
                               due, (now + std::chrono::duration_cast<Clock::duration>(kInterval))
                                        .time_since_epoch()
                                        .count())) {
        // This can still be false while the picked thread is in the middle of its look.
        return seen_.load();
    }
    // Only a find is stored, so a later look that finds nothing cannot undo it.
    if (mapped_for_writing_elsewhere(file)) seen_.store(true);
    return seen_.load();
}

}  // namespace filesend
