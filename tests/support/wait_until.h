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

}  // namespace filesend::test_support
