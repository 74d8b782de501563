#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdlib>

#include "base/standard_streams.h"

namespace filesend {
namespace {

// A program started with no standard handle (from a service, or by a parent
// that passed none) finds an invalid one or none at all.
bool is_closed(HANDLE handle) { return handle == nullptr || handle == INVALID_HANDLE_VALUE; }

// NUL in place of the missing handle, for the system and for the C
// runtime's descriptor `fd` alike.
void open_nul_onto(DWORD which, int fd) {
    const HANDLE nul =
        CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (nul == INVALID_HANDLE_VALUE || !SetStdHandle(which, nul)) std::_Exit(EXIT_FAILURE);
    const int opened = _open_osfhandle(reinterpret_cast<intptr_t>(nul), _O_BINARY);
    if (opened < 0) std::_Exit(EXIT_FAILURE);
    if (opened != fd && _dup2(opened, fd) != 0) std::_Exit(EXIT_FAILURE);
}

}  // namespace

ClosedStandardStreams open_closed_standard_streams() {
    ClosedStandardStreams closed;
    bool* const flags[] = {&closed.input, &closed.output, &closed.error};
    const DWORD handles[] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    for (int fd = 0; fd <= 2; ++fd) {
        if (!is_closed(GetStdHandle(handles[fd]))) continue;
        *flags[fd] = true;
        open_nul_onto(handles[fd], fd);
    }
    return closed;
}

}  // namespace filesend
