#include <windows.h>

#include "net/native_thread.h"
// After windows.h, which it needs.
#include <process.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace filesend {
namespace {

unsigned __stdcall run(void* body) {
    (*static_cast<std::function<void()>*>(body))();
    return 0;
}

}  // namespace

struct NativeThread::Native {
    HANDLE handle = nullptr;
};

NativeThread::NativeThread() = default;

NativeThread::~NativeThread() { join(); }

// The size is reserved address space, not memory: only the pages a thread
// touches are committed.
void NativeThread::start(std::function<void()> body, std::size_t stack_size) {
    body_ = std::move(body);
    native_ = std::make_unique<Native>();
    const std::uintptr_t handle =
        ::_beginthreadex(nullptr, static_cast<unsigned>(stack_size), &run, &body_,
                         STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr);
    if (handle == 0) throw std::system_error(errno, std::generic_category(), "_beginthreadex");
    native_->handle = reinterpret_cast<HANDLE>(handle);
}

void NativeThread::join() {
    if (!native_ || native_->handle == nullptr) return;
    ::WaitForSingleObject(native_->handle, INFINITE);
    ::CloseHandle(std::exchange(native_->handle, nullptr));
}

}  // namespace filesend
