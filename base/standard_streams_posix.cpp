#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "base/standard_streams.h"

namespace filesend {
namespace {

bool is_closed(int fd) { return ::fcntl(fd, F_GETFD) == -1 && errno == EBADF; }

// open() takes the lowest free descriptor, which is `fd` while every lower
// one is open; the standard descriptors are mended in order.
void open_dev_null_onto(int fd) {
    const int opened = ::open("/dev/null", O_RDWR);
    if (opened == fd) return;
    if (opened < 0 || ::dup2(opened, fd) != fd) std::_Exit(EXIT_FAILURE);
    ::close(opened);
}

}  // namespace

ClosedStandardStreams open_closed_standard_streams() {
    ClosedStandardStreams closed;
    bool* const flags[] = {&closed.input, &closed.output, &closed.error};
    for (int fd = 0; fd <= 2; ++fd) {
        if (!is_closed(fd)) continue;
        *flags[fd] = true;
        open_dev_null_onto(fd);
    }
    return closed;
}

}  // namespace filesend
