#pragma once
// A joinable thread with a chosen stack size. std::thread cannot set one, and
// with one thread per client small stacks keep idle connections cheap.

#include <pthread.h>

#include <cstddef>
#include <functional>

namespace filesend {

class NativeThread {
public:
    static constexpr std::size_t kConnectionStackSize = 256 * 1024;

    NativeThread() = default;
    // Joins a running thread: a thread never outlives its owner.
    ~NativeThread();
    NativeThread(const NativeThread&) = delete;
    NativeThread& operator=(const NativeThread&) = delete;

    // Starts body on a new thread; throws std::system_error when the system
    // cannot make the thread.
    void start(std::function<void()> body, std::size_t stack_size);
    void join();
    bool joinable() const { return started_; }

private:
    static void* run(void* self);

    std::function<void()> body_;
    pthread_t handle_{};
    bool started_ = false;
};

}  // namespace filesend
