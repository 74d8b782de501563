#pragma once
// The stack of one thread, mapped and unmapped by its owner rather than by
// the thread library. The library unmaps a finished thread's stack inside
// the join, where it competes for the process's memory map with every other
// thread still ending; with thousands of connection threads ending at a stop
// that made each join wait for seconds. The owner unmaps a stack only after
// its thread has been joined.

#include <cstddef>

namespace filesend {

class ThreadStack {
public:
    ThreadStack() = default;
    // Maps `size` usable bytes above a guard page that is never accessible;
    // throws std::system_error.
    explicit ThreadStack(std::size_t size);
    ~ThreadStack();
    ThreadStack(ThreadStack&& other) noexcept;
    ThreadStack& operator=(ThreadStack&& other) noexcept;
    ThreadStack(const ThreadStack&) = delete;
    ThreadStack& operator=(const ThreadStack&) = delete;

    // The usable part, above the guard page.
    void* base() const;
    std::size_t size() const { return size_; }

private:
    void unmap();

    void* mapping_ = nullptr;
    std::size_t mapping_size_ = 0;
    std::size_t size_ = 0;
};

}  // namespace filesend
