#include "net/native_thread.h"

#include <system_error>
#include <utility>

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

}  // namespace

NativeThread::~NativeThread() { join(); }

void NativeThread::start(std::function<void()> body, std::size_t stack_size) {
    body_ = std::move(body);
    stack_ = ThreadStack(stack_size + kSanitizerRoom);
    ThreadAttributes attributes;
    attributes.set_stack(stack_);
    if (int error = ::pthread_create(&handle_, attributes.get(), &NativeThread::run, this);
        error != 0) {
        throw std::system_error(error, std::generic_category(), "pthread_create");
    }
    started_ = true;
}

void NativeThread::join() {
    if (!started_) return;
    ::pthread_join(handle_, nullptr);
    started_ = false;
}

void* NativeThread::run(void* self) {
    static_cast<NativeThread*>(self)->body_();
    return nullptr;
}

}  // namespace filesend
