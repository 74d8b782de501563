#include <pthread.h>

#include <system_error>
#include <utility>

#include "net/native_thread.h"
#include "net/thread_stack.h"

namespace filesend {
namespace {

// A sanitizer keeps its own per-thread state, close to a megabyte with
// ThreadSanitizer, at the top of the thread's stack. The thread library
// makes room for it on stacks it maps itself, but not on ours.
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
constexpr std::size_t kSanitizerRoom = 2 * 1024 * 1024;
#else
constexpr std::size_t kSanitizerRoom = 0;
#endif

class ThreadAttributes {
public:
    ThreadAttributes() { ::pthread_attr_init(&attributes_); }
    ~ThreadAttributes() { ::pthread_attr_destroy(&attributes_); }
    ThreadAttributes(const ThreadAttributes&) = delete;
    ThreadAttributes& operator=(const ThreadAttributes&) = delete;

    void set_stack(const ThreadStack& stack) {
        if (int error = ::pthread_attr_setstack(&attributes_, stack.base(), stack.size());
            error != 0) {
            throw std::system_error(error, std::generic_category(), "pthread_attr_setstack");
        }
    }
    const pthread_attr_t* get() const { return &attributes_; }

private:
    pthread_attr_t attributes_;
};

void* run(void* body) {
    (*static_cast<std::function<void()>*>(body))();
    return nullptr;
}

}  // namespace

struct NativeThread::Native {
    ThreadStack stack;
    pthread_t handle{};
    bool started = false;
};

NativeThread::NativeThread() = default;

NativeThread::~NativeThread() { join(); }

void NativeThread::start(std::function<void()> body, std::size_t stack_size) {
    body_ = std::move(body);
    native_ = std::make_unique<Native>();
    native_->stack = ThreadStack(stack_size + kSanitizerRoom);
    ThreadAttributes attributes;
    attributes.set_stack(native_->stack);
    if (int error = ::pthread_create(&native_->handle, attributes.get(), &run, &body_);
        error != 0) {
        throw std::system_error(error, std::generic_category(), "pthread_create");
    }
    native_->started = true;
}

void NativeThread::join() {
    if (!native_ || !native_->started) return;
    ::pthread_join(native_->handle, nullptr);
    native_->started = false;
}

}  // namespace filesend
