#pragma once
// A joinable thread on a stack of a chosen size that it owns. std::thread
// cannot set one; with one thread per client small stacks keep idle
// connections cheap, and owning the stack keeps joins cheap (see
// net/thread_stack.h).

#include <pthread.h>

#include <cstddef>
#include <functional>

#include "net/thread_stack.h"

namespace filesend {

class NativeThread {
public:
    static constexpr std::size_t kConnectionStackSize = 256 * 1024;

    NativeThread() = default;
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
    static void* run(void* self);

    std::function<void()> body_;
    ThreadStack stack_;
    pthread_t handle_{};
    bool started_ = false;
};

}  // namespace filesend
