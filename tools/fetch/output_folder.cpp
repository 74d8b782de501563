/*
 * Opens the folder once and then asks about its entries and name limit, and flushes it, through
 * that one descriptor; the stored path only words the errors here.
 */
#include "tools/fetch/output_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "client/fetch_error.h"
#include "client/header_line.h"
#include "core/system_error_text.h"

namespace filesend {
namespace {

// What POSIX guarantees at least, for a file system that cannot say.
constexpr long kFallbackNameMax = 255;

}  // namespace

// O_DIRECTORY makes a path that is not a folder fail here, not at the first file.
OutputFolder::OutputFolder(const std::filesystem::path& path)
    : path_(path),
      fd_(::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (!fd_.valid()) {
        throw FetchError("Cannot open the folder " +
                         printable_text(path.empty() ? "." : path.string()) + ": " +
                         system_error_text(errno));
    }
}

std::optional<mode_t> OutputFolder::entry_mode(const std::string& name) const {
    struct stat status {};
    // Empty means the look-up failed, whatever the reason.
    if (::fstatat(fd_.get(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return {};
    return status.st_mode;
}

std::size_t OutputFolder::name_max() const {
    // fpathconf returns -1 both on an error and where there is no fixed limit; either way 255 is
    // used.
    const long limit = ::fpathconf(fd_.get(), _PC_NAME_MAX);
    return static_cast<std::size_t>(limit > 0 ? limit : kFallbackNameMax);
}

void OutputFolder::sync() const {
    if (::fsync(fd_.get()) != 0) {
        throw FetchError("Cannot flush the folder " + printable_text(path_.string()) + ": " +
                         system_error_text(errno));
    }
}

}  // namespace filesend
