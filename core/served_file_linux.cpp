#include <fcntl.h>
#include <linux/magic.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <utility>

#include "core/open_failure.h"
#include "core/served_file.h"

namespace filesend {
namespace {

// What a file another open holds gives where every open locks.
constexpr const char* kFileInUseText =
    "The process cannot access the file because it is being used by another process.";

// The system's own files (/proc/self/status, sysfs, ...) are regular files
// whose size says nothing of what a read makes up.
bool made_up_as_read(int fd) {
    struct statfs volume {};
    if (::fstatfs(fd, &volume) != 0) return false;
    switch (volume.f_type) {
        case PROC_SUPER_MAGIC:
        case SYSFS_MAGIC:
        case DEBUGFS_MAGIC:
        case TRACEFS_MAGIC:
        case SECURITYFS_MAGIC:
        case CGROUP_SUPER_MAGIC:
        case CGROUP2_SUPER_MAGIC:
            return true;
        default:
            return false;
    }
}

ServedFile::Stamp stamp_of(const struct stat& status) {
    return {status.st_size, status.st_mtim.tv_sec, status.st_mtim.tv_nsec, status.st_ctim.tv_sec,
            status.st_ctim.tv_nsec};
}

}  // namespace

std::string absolute_path_text(const std::string& path) {
    return std::filesystem::absolute(std::filesystem::path(path)).lexically_normal().string();
}

bool ServedFile::exists(const std::string& path) {
    struct stat status {};
    return !path.empty() && ::stat(path.c_str(), &status) == 0 && !S_ISDIR(status.st_mode);
}

ServedFile::ServedFile(const std::string& path) {
    // O_NONBLOCK keeps a FIFO from blocking the open; regular files ignore it.
    fd_ = UniqueFd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd_.valid()) throw_open_failed(path, errno);
    struct stat status {};
    if (::fstat(fd_.get(), &status) != 0) throw_open_failed(path, errno);
    // A FIFO, a device or a file the system makes up as it is read has no
    // size that holds: it would be offered as an empty file.
    if (!S_ISREG(status.st_mode) || made_up_as_read(fd_.get())) {
        throw_open_failed(path, "not a regular file");
    }
    if (::flock(fd_.get(), LOCK_EX | LOCK_NB) != 0) {
        // Held elsewhere (another filesend serving it): said as a sharing
        // violation is, not as "try again".
        if (errno == EWOULDBLOCK) throw_open_failed(path, kFileInUseText);
        throw_open_failed(path, errno);
    }
    // Taken after the lock, so that no locking writer can come in between.
    if (::fstat(fd_.get(), &status) != 0) throw_open_failed(path, errno);
    size_ = static_cast<std::int64_t>(status.st_size);
    opened_stamp_ = stamp_of(status);
    // After the lock too: a mapping made later is found by the runs' looks.
    if (mapped_writers_.seen(fd_)) throw_open_failed(path, kMappedForWritingText);
}

std::size_t ServedFile::read_at(std::int64_t offset, std::span<char> buffer) const noexcept {
    std::size_t done = 0;
    while (done < buffer.size()) {
        const ssize_t got = ::pread(fd_.get(), buffer.data() + done, buffer.size() - done,
                                    static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (got > 0) {
            done += static_cast<std::size_t>(got);
        } else if (got == 0 || errno != EINTR) {
            break;
        }
    }
    return done;
}

bool ServedFile::changed_since_opened() const noexcept {
    struct stat status {};
    return ::fstat(fd_.get(), &status) != 0 || stamp_of(status) != opened_stamp_ ||
           mapped_writers_.seen(fd_);
}

}  // namespace filesend
