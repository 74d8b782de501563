/*
 * Holds one COM reference, written through out() by the call that makes the object, and gives it
 * back with a single Release in reset() or the destructor.
 */
#pragma once
// A COM interface released when it leaves scope.

namespace filesend::win32 {

template <typename Interface>
class ComPointer {
public:
    ComPointer() = default;
    ~ComPointer() {
        if (pointer_ != nullptr) pointer_->Release();
    }
    // Nothing here calls AddRef, so a copy would release the same reference twice.
    ComPointer(const ComPointer&) = delete;
    ComPointer& operator=(const ComPointer&) = delete;

    Interface* get() const { return pointer_; }
    Interface* operator->() const { return pointer_; }
    Interface** out() { return &pointer_; }
    explicit operator bool() const { return pointer_ != nullptr; }
    void reset() {
        if (pointer_ != nullptr) pointer_->Release();
        pointer_ = nullptr;
    }

private:
    Interface* pointer_ = nullptr;
};

}  // namespace filesend::win32
