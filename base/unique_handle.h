#pragma once
// One owner for every kind of system handle (a descriptor, a Windows HANDLE,
// either as one integer): it closes the handle exactly once, when it goes or
// is reset, and moves but never copies. What a handle is, which value means
// "none" and how it is closed come from `Traits`:
//   using Handle = ...;                  the handle's type
//   static Handle invalid() noexcept;    the value that owns nothing
//   static bool is_valid(Handle) noexcept;
//   static void close(Handle) noexcept;

#include <cstdint>
#include <utility>

namespace filesend {

template <typename Traits>
class UniqueHandle {
public:
    using Handle = typename Traits::Handle;

    UniqueHandle() = default;
    // Takes the handle over; it is closed with this object.
    explicit UniqueHandle(Handle handle) noexcept : handle_(handle) {}
    ~UniqueHandle() { reset(); }
    UniqueHandle(UniqueHandle&& other) noexcept : handle_(other.release()) {}
    UniqueHandle& operator=(UniqueHandle&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = other.release();
        }
        return *this;
    }
    UniqueHandle(const UniqueHandle&) = delete;
    UniqueHandle& operator=(const UniqueHandle&) = delete;

    Handle get() const noexcept { return handle_; }
    bool valid() const noexcept { return Traits::is_valid(handle_); }
    // Hands the handle over to the caller, who closes it.
    Handle release() noexcept { return std::exchange(handle_, Traits::invalid()); }
    void reset() noexcept {
        if (valid()) Traits::close(release());
    }

private:
    Handle handle_ = Traits::invalid();
};

// The first half of the traits of a handle kept as one integer whose "none"
// is -1 on both systems (a descriptor, a SOCKET or a HANDLE as
// std::intptr_t); each owner adds its close.
struct IntegerHandleTraits {
    using Handle = std::intptr_t;
    static constexpr Handle invalid() noexcept { return -1; }
    static constexpr bool is_valid(Handle handle) noexcept { return handle != -1; }
};

}  // namespace filesend
