#pragma once
// Whether a program can be writing the served file behind its lock: a
// writable shared mapping changes the bytes without moving the size or the
// times. One file per platform: mapped_writers_linux.cpp reads /proc,
// mapped_writers_windows.cpp has nothing to find (the served file's open
// shares nothing, so no writer, mapped or not, gets in).

#include <atomic>
#include <chrono>
#include <cstdint>

#include "base/unique_fd.h"

namespace filesend {

// True when another process of this user holds the open file mapped shared
// and writable. Processes of other users cannot be looked into, nor can
// those hidden from this one's /proc.
bool mapped_for_writing_elsewhere(const UniqueFd& file) noexcept;

// Looks for such a mapping no more often than once per interval, since each
// look reads the map list of every process of this user (bench/
// mapped_writers_bench: 15 to 50 ms with 174 processes on a busy build
// machine): the first ask always looks, a later one looks once the interval
// has passed since the last look and otherwise tells what the last look
// found. Once a mapping is seen it stays seen: the bytes may already have
// changed. A mapping made and written to between two looks is not seen in
// time: that is the limit this watch leaves.
class MappedWriterWatch {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::milliseconds kInterval{1000};

    MappedWriterWatch() = default;
    // Takes what the other has seen; the two are never asked at once.
    MappedWriterWatch(MappedWriterWatch&& other) noexcept { *this = std::move(other); }
    MappedWriterWatch& operator=(MappedWriterWatch&& other) noexcept;
    MappedWriterWatch(const MappedWriterWatch&) = delete;
    MappedWriterWatch& operator=(const MappedWriterWatch&) = delete;
    ~MappedWriterWatch() = default;

    // Any thread; at most one of those asking at once pays for the look.
    bool seen(const UniqueFd& file, Clock::time_point now = Clock::now()) noexcept;

private:
    std::atomic<bool> seen_{false};
    std::atomic<Clock::rep> next_look_{Clock::time_point::min().time_since_epoch().count()};
};

}  // namespace filesend
