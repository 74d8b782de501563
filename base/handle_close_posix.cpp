/*
 * Both owners end in ::close, the wider native handle first cast to int.
 */
#include <unistd.h>

#include "base/native_file.h"
#include "base/unique_fd.h"

namespace filesend {

void DescriptorTraits::close(int fd) noexcept { ::close(fd); }

void NativeFileTraits::close(std::intptr_t handle) noexcept { ::close(static_cast<int>(handle)); }

}  // namespace filesend
