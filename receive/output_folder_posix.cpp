/*
 * Keeps one descriptor for the folder and asks the system about its entries, its name limit and
 * its flushing through that descriptor. The path itself is used just to open the folder and to
 * show names. The constructor and sync throw when the system call fails, while entry_kind returns
 * nothing and name_max falls back to a constant.
 */
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "base/system_error_text.h"
#include "client/fetch_error.h"
#include "names/printable_text.h"
#include "receive/output_folder.h"
#include "receive/receive_events.h"

namespace filesend {
namespace {

// What POSIX guarantees at least, for a file system that cannot say.
constexpr long kFallbackNameMax = 255;

int fd_of(std::intptr_t handle) { return static_cast<int>(handle); }

}  // namespace

std::string local_unusable_name_reason(std::string_view) { return {}; }

bool folders_refuse_windows_names() { return false; }

// O_DIRECTORY makes the open fail on anything but a folder, and a failed open gives -1, which
// NativeFile counts as none.
OutputFolder::OutputFolder(const std::filesystem::path& path)
    : path_(path),
      handle_(::open(path.empty() ? "." : path.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
    if (!handle_.valid()) {
        throw ReceiveFailure(ReceiveFailureKind::folder_not_writable,
                             "Cannot open the folder " +
                                 printable_text(path.empty() ? "." : path.string()) + ": " +
                                 system_error_text(errno));
    }
}

std::optional<EntryKind> OutputFolder::entry_kind(const std::string& name) const {
    struct stat status {};
    // Without AT_SYMLINK_NOFOLLOW a dangling link would look like a free name.
    if (::fstatat(fd_of(handle_.get()), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0) return {};
    if (S_ISREG(status.st_mode)) return EntryKind::regular_file;
    if (S_ISDIR(status.st_mode)) return EntryKind::folder;
    if (S_ISLNK(status.st_mode)) return EntryKind::link;
    return EntryKind::other;
}

std::size_t OutputFolder::name_max() const {
    // fpathconf gives -1 both for no limit and for an error, so either takes the fallback.
    const long limit = ::fpathconf(fd_of(handle_.get()), _PC_NAME_MAX);
    return static_cast<std::size_t>(limit > 0 ? limit : kFallbackNameMax);
}

std::size_t OutputFolder::name_length(std::string_view name) { return name.size(); }

std::string_view OutputFolder::name_length_unit() { return "bytes"; }

void OutputFolder::sync() const {
    if (::fsync(fd_of(handle_.get())) != 0) {
        throw FetchError("Cannot flush the folder " + printable_text(path_.string()) + ": " +
                         system_error_text(errno));
    }
}

}  // namespace filesend
