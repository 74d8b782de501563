/*
 * Closes a held handle, putting kNone in its place first.
 */
#include <windows.h>

#include "tools/fetch/native_file.h"

namespace filesend {

void NativeFile::reset() {
    if (valid()) ::CloseHandle(reinterpret_cast<HANDLE>(std::exchange(handle_, kNone)));
}

}  // namespace filesend
