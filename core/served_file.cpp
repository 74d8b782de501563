/*
 * Opens one file read-only, takes an exclusive lock on it and reads byte ranges from it through
 * POSIX calls. The constructor keeps the size it finds once the lock is held, and read_at works on
 * the same descriptor with explicit offsets, so no shared file position moves between reads. A
 * failed open, lock or size query leaves as OpenFailed.
 */
#include "core/served_file.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <utility>

#include "core/errors.h"
#include "core/system_error_text.h"

namespace filesend {
namespace {

[[noreturn]] void throw_open_error(const std::string& path, int errnum) {
    std::string message = "Cannot open file \"";
    message.append(absolute_path_text(path)).append("\". ").append(system_error_text(errnum));
    throw OpenFailed(std::move(message));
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
    if (!fd_.valid()) throw_open_error(path, errno);
    struct stat status {};
    // LOCK_NB makes a lock held elsewhere fail at once instead of waiting. The size is asked for
    // only after the lock succeeds, and errno belongs to whichever call failed.
    if (::flock(fd_.get(), LOCK_EX | LOCK_NB) != 0 || ::fstat(fd_.get(), &status) != 0) {
        throw_open_error(path, errno);
    }
    size_ = static_cast<std::int64_t>(status.st_size);
}

std::size_t ServedFile::read_at(std::int64_t offset, std::span<char> buffer) const noexcept {
    std::size_t done = 0;
    while (done < buffer.size()) {
        // pread may give less than asked: with 100 bytes wanted and 60 got, the next turn asks for
        // 40 at offset + 60.
        const ssize_t got = ::pread(fd_.get(), buffer.data() + done, buffer.size() - done,
                                    static_cast<off_t>(offset) + static_cast<off_t>(done));
        if (got > 0) {
            done += static_cast<std::size_t>(got);
        } else if (got == 0 || errno != EINTR) {
            // End of file or a real error stops here, while EINTR goes round again.
            break;
        }
    }
    return done;
}

}  // namespace filesend
