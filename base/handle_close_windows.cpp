/*
 * C runtime descriptors go to _close and system handles to CloseHandle; neither call accepts the
 * other's kind.
 */
#include <io.h>
#include <windows.h>

#include "base/native_file.h"
#include "base/unique_fd.h"

namespace filesend {

void DescriptorTraits::close(int fd) noexcept { ::_close(fd); }

void NativeFileTraits::close(std::intptr_t handle) noexcept {
    ::CloseHandle(reinterpret_cast<HANDLE>(handle));
}

}  // namespace filesend
