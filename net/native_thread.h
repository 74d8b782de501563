#pragma once
// A joinable thread on a stack of a chosen size. std::thread cannot set one;
// with one thread per client small stacks keep idle connections cheap. On
// POSIX the thread owns its stack, which keeps joins cheap (see
// net/thread_stack.h); on Windows the size is the thread's reserved stack.

#include <cstddef>
#include <functional>
#include <memory>

namespace filesend {

class NativeThread {
public:
    static constexpr std::size_t kConnectionStackSize = 256 * 1024;

    NativeThread();
    // Joins a running thread, then frees its stack: a thread never outlives
    // its owner.
    ~NativeThread();
    NativeThread(const NativeThread&) = delete;
    NativeThread& operator=(const NativeThread&) = delete;

    // Starts body on a new thread; throws std::system_error when the system
    // cannot make the thread.
    void start(std::function<void()> body, std::size_t stack_size);
    void join();

private:
    // The platform's thread and, on POSIX, its stack.
    struct Native;

    std::function<void()> body_;
    std::unique_ptr<Native> native_;
};

}  // namespace filesend
