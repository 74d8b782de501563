#pragma once
// Owns one file or socket descriptor and closes it exactly once: a POSIX
// descriptor, or a C runtime descriptor on Windows (handle_close_posix.cpp,
// handle_close_windows.cpp close them).

#include "base/unique_handle.h"

namespace filesend {

struct DescriptorTraits {
    using Handle = int;
    static constexpr int invalid() noexcept { return -1; }
    static constexpr bool is_valid(int fd) noexcept { return fd >= 0; }
    static void close(int fd) noexcept;
};

using UniqueFd = UniqueHandle<DescriptorTraits>;

}  // namespace filesend
