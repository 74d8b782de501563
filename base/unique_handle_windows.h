#pragma once
// A Windows handle that is closed when its owner goes; for the Windows files
// of every layer (the platform-free headers never include it).

#include <windows.h>

#include "base/unique_handle.h"

namespace filesend {

struct WindowsHandleTraits {
    using Handle = HANDLE;
    static Handle invalid() noexcept { return INVALID_HANDLE_VALUE; }
    static bool is_valid(Handle handle) noexcept {
        return handle != INVALID_HANDLE_VALUE && handle != nullptr;
    }
    static void close(Handle handle) noexcept { ::CloseHandle(handle); }
};

using WindowsHandle = UniqueHandle<WindowsHandleTraits>;

}  // namespace filesend
