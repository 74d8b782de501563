#pragma once
// Owns one open file or folder of the system and closes it exactly once: a
// descriptor on POSIX, a HANDLE on Windows (handle_close_posix.cpp,
// handle_close_windows.cpp close them), for the code above the platform
// files that holds either. Both fit, and both systems' "none" is -1 here.

#include <cstdint>

#include "base/unique_handle.h"

namespace filesend {

struct NativeFileTraits : IntegerHandleTraits {
    static void close(std::intptr_t handle) noexcept;
};

using NativeFile = UniqueHandle<NativeFileTraits>;

}  // namespace filesend
