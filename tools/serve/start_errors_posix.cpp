/*
 * Finds why a path could not be served by repeating the checks on it, from existence through file
 * type and opening to the lock, stopping at the first that fails.
 */
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

#include "base/system_error_text.h"
#include "base/unique_fd.h"
#include "tools/serve/start_errors.h"

namespace filesend {

// Linux's lock is advisory: a held lock means another filesend serves it.
std::string file_error_text(const std::string& path, const std::string& fallback) {
    const std::string cannot_serve = "cannot serve " + quoted_path(path) + ": ";
    struct stat status {};
    if (path.empty() || ::stat(path.c_str(), &status) != 0) {
        // An empty path never reaches stat, so errno would be left over from some earlier call.
        const int error = path.empty() ? ENOENT : errno;
        return cannot_serve + (error == ENOENT ? "no such file" : system_error_text(error));
    }
    if (S_ISDIR(status.st_mode)) return cannot_serve + "is a folder";
    if (!S_ISREG(status.st_mode)) return cannot_serve + "not a regular file";
    // O_NONBLOCK keeps the open from waiting if a FIFO has taken the path since stat.
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.valid()) return cannot_serve + system_error_text(errno);
    // LOCK_NB makes a lock held elsewhere fail at once with EWOULDBLOCK instead of waiting for its
    // release.
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            return quoted_path(path) + " is being served by another program (locked)";
        return cannot_serve + system_error_text(errno);
    }
    return fallback;
}

}  // namespace filesend
