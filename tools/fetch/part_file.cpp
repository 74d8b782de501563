#include "tools/fetch/part_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "client/fetch_error.h"
#include "client/header_line.h"
#include "tools/fetch/output_folder.h"
#include "tools/fetch/sha256_digest.h"

namespace filesend {
namespace {

constexpr int kCreateFlags = O_RDWR | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;

// Moves `from` to `to` in the folder unless `to` exists. Where the file
// system cannot rename that way, a hard link (which never replaces) and an
// unlink do the same.
int rename_without_replacing(int folder_fd, const char* from, const char* to) {
    if (::renameat2(folder_fd, from, folder_fd, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    if (::linkat(folder_fd, from, folder_fd, to, 0) != 0) return -1;
    return ::unlinkat(folder_fd, from, 0);
}

}  // namespace

PartFile::PartFile(const OutputFolder& folder, std::string name, bool resume)
    : folder_(folder), name_(std::move(name)) {
    fd_ = UniqueFd(::openat(folder_.fd(), name_.c_str(), kCreateFlags, 0644));
    if (fd_.valid()) return;
    if (errno != EEXIST) fail("Cannot create");
    if (!resume) {
        throw FetchError(printable_text(folder_.path_of(name_).string()) +
                          " already exists (left by an earlier fetch?): give --resume to "
                          "continue it, or remove it to start over");
    }
    open_existing();
}

void PartFile::open_existing() {
    const std::string shown = printable_text(folder_.path_of(name_).string());
    fd_ = UniqueFd(::openat(folder_.fd(), name_.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
    if (!fd_.valid() && errno == ELOOP) {
        throw FetchError(shown + " is a symbolic link, not a file a fetch left: remove it, "
                                 "then fetch again");
    }
    if (!fd_.valid()) fail("Cannot open");
    struct stat status {};
    if (::fstat(fd_.get(), &status) != 0) fail("Cannot read the size of");
    if (!S_ISREG(status.st_mode)) {
        throw FetchError(shown + " is not a regular file: remove it, then fetch again");
    }
    resumed_length_ = status.st_size;
}

void PartFile::fail(const char* action) const {
    throw FetchError(std::string(action) + " " + printable_text(folder_.path_of(name_).string()) +
                      ": " + std::strerror(errno));
}

void PartFile::write_at(std::int64_t offset, std::span<const char> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::pwrite(fd_.get(), bytes.data(), bytes.size(), offset);
        if (written < 0) {
            if (errno == EINTR) continue;
            fail("Cannot write to");
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
        offset += written;
    }
}

void PartFile::digest_prefix(std::int64_t length, Sha256Digest& digest) const {
    std::vector<char> buffer(1 << 20);
    for (std::int64_t offset = 0; offset < length;) {
        const auto wanted = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(buffer.size()), length - offset));
        const ssize_t got = ::pread(fd_.get(), buffer.data(), wanted, offset);
        if (got < 0 && errno == EINTR) continue;
        if (got <= 0) fail("Cannot read back");
        digest.update(std::span<const char>(buffer.data(), static_cast<std::size_t>(got)));
        offset += got;
    }
}

std::int64_t PartFile::current_length() const {
    struct stat status {};
    if (::fstat(fd_.get(), &status) != 0) fail("Cannot read the size of");
    return status.st_size;
}

void PartFile::commit(const std::string& final_name, bool replace) {
    const int folder_fd = folder_.fd();
    const int rc = replace ? ::renameat(folder_fd, name_.c_str(), folder_fd, final_name.c_str())
                           : rename_without_replacing(folder_fd, name_.c_str(), final_name.c_str());
    if (rc == 0) return;
    const std::string shown_final = printable_text(folder_.path_of(final_name).string());
    if (errno == EEXIST) {
        throw FetchError(shown_final + " appeared while fetching and is left as it is; " +
                          printable_text(folder_.path_of(name_).string()) +
                          " holds the fetched file: give --force with --resume to replace it");
    }
    throw FetchError("Cannot rename " + printable_text(folder_.path_of(name_).string()) +
                      " to " + shown_final + ": " + std::strerror(errno));
}

}  // namespace filesend
