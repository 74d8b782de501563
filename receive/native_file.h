#pragma once
// Owns one open file or folder of the system and closes it exactly once: a
// descriptor on POSIX, a HANDLE on Windows (reset() is defined beside the
// folder's calls, output_folder_posix.cpp and output_folder_windows.cpp).
// Both fit, and both systems' "none" is -1 here.

#include <cstdint>
#include <utility>

namespace filesend {

class NativeFile {
public:
    static constexpr std::intptr_t kNone = -1;

    NativeFile() = default;
    explicit NativeFile(std::intptr_t handle) : handle_(handle) {}
    ~NativeFile() { reset(); }
    NativeFile(NativeFile&& other) noexcept : handle_(std::exchange(other.handle_, kNone)) {}
    NativeFile& operator=(NativeFile&& other) noexcept {
        if (this != &other) {
            reset();
            handle_ = std::exchange(other.handle_, kNone);
        }
        return *this;
    }
    NativeFile(const NativeFile&) = delete;
    NativeFile& operator=(const NativeFile&) = delete;

    std::intptr_t get() const { return handle_; }
    bool valid() const { return handle_ != kNone; }
    void reset();

private:
    std::intptr_t handle_ = kNone;
};

}  // namespace filesend
