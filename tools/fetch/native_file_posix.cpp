/*
 * Closes a held descriptor, putting kNone in its place first.
 */
#include <unistd.h>

#include "tools/fetch/native_file.h"

namespace filesend {

void NativeFile::reset() {
    if (valid()) ::close(static_cast<int>(std::exchange(handle_, kNone)));
}

}  // namespace filesend
