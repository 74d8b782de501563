#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include "tools/fetch/file_space.h"

namespace filesend {
namespace {

// A reservation past the file size limit would raise SIGXFSZ at once instead
// of where the write reaches the limit.
bool within_size_limit(std::int64_t end) {
    rlimit limit{};
    if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) return false;
    return limit.rlim_cur == RLIM_INFINITY || static_cast<std::uint64_t>(end) <= limit.rlim_cur;
}

// Where the room is short, a reservation that fails half way would hold
// blocks past the part's end that nothing else may use.
bool room_for(int fd, std::int64_t length) {
    struct statvfs status {};
    if (::fstatvfs(fd, &status) != 0) return false;
    return static_cast<long double>(status.f_bavail) * static_cast<long double>(status.f_frsize) >=
           static_cast<long double>(length);
}

}  // namespace

void reserve_file_space(int fd, std::int64_t offset, std::int64_t length) {
    if (length <= 0 || !within_size_limit(offset + length) || !room_for(fd, length)) return;
    // Failures (a file system without it, no room) leave the writes to find out.
    (void)::fallocate(fd, FALLOC_FL_KEEP_SIZE, offset, length);
}

void release_file_space_past_end(int fd) {
    // Setting the length a file has already frees the blocks reserved past
    // it (ext4, XFS, tmpfs).
    struct stat status {};
    if (::fstat(fd, &status) != 0) return;
    (void)::ftruncate(fd, status.st_size);
}

}  // namespace filesend
