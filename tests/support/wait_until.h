#pragma once
// Polls a condition for a bounded time; tests use it instead of fixed sleeps.

#include <chrono>
#include <thread>

namespace filesend::test_support {

template <typename Condition>
bool wait_until(Condition condition,
                std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

// Polls a count that grows while work goes on until two looks in a row find
// it the same, above zero: the work has started and is now held up (a send
// waiting for a receiver that does not read).
template <typename Count>
bool wait_until_stalled(Count count,
                        std::chrono::milliseconds limit = std::chrono::milliseconds(5000)) {
    auto seen = count();
    return wait_until(
        [&] {
            const auto now = count();
            const bool stalled = now > 0 && now == seen;
            seen = now;
            return stalled;
        },
        limit);
}

}  // namespace filesend::test_support
