#include "tools/fetch/part_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <string>
#include <vector>

#include "client/fetch_error.h"
#include "client/header_line.h"
#include "tools/fetch/output_folder.h"
#include "tools/fetch/sha256_digest.h"

namespace filesend {
namespace {

constexpr int kCreateFlags = O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
// A record is one decimal size and a line end.
constexpr std::size_t kRecordRoom = 32;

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

PartFile::PartFile(const OutputFolder& folder, TemporaryNames names, std::int64_t size, bool resume)
    : folder_(folder), names_(std::move(names)) {
    fd_ = UniqueFd(::openat(folder_.fd(), names_.part.c_str(), O_RDWR | kCreateFlags, 0644));
    if (fd_.valid()) {
        create_record(size);
        return;
    }
    if (errno != EEXIST) fail("Cannot create", names_.part);
    if (!resume) {
        throw FetchError(shown_name() +
                         " already exists (left by an earlier fetch?): give --resume to "
                         "continue it, or " +
                         start_over_advice());
    }
    open_existing(size);
}

std::string PartFile::shown_name() const {
    return printable_text(folder_.path_of(names_.part).string());
}

std::string PartFile::start_over_advice() const {
    return "remove it and " + printable_text(folder_.path_of(names_.record).string()) +
           " to start over";
}

void PartFile::create_record(std::int64_t size) {
    const UniqueFd record(
        ::openat(folder_.fd(), names_.record.c_str(), O_WRONLY | kCreateFlags, 0644));
    const std::string text = std::to_string(size) + "\n";
    if (record.valid() &&
        ::write(record.get(), text.data(), text.size()) == static_cast<ssize_t>(text.size())) {
        return;
    }
    // Leave nothing behind: the part was created a moment ago by this process.
    const int error = errno;
    ::unlinkat(folder_.fd(), names_.part.c_str(), 0);
    if (error == EEXIST) {
        throw FetchError(printable_text(folder_.path_of(names_.record).string()) +
                         " is left from an earlier fetch: remove it to start over");
    }
    errno = error;
    fail("Cannot create", names_.record);
}

void PartFile::open_existing(std::int64_t size) {
    fd_ = UniqueFd(::openat(folder_.fd(), names_.part.c_str(), O_RDWR | O_NOFOLLOW | O_CLOEXEC));
    if (!fd_.valid() && errno == ELOOP) {
        throw FetchError(shown_name() +
                         " is a symbolic link, not a part a fetch left: remove "
                         "it, then fetch again");
    }
    if (!fd_.valid()) fail("Cannot open", names_.part);
    struct stat status {};
    if (::fstat(fd_.get(), &status) != 0) fail("Cannot read the size of", names_.part);
    if (!S_ISREG(status.st_mode)) {
        throw FetchError(shown_name() + " is not a regular file: remove it, then fetch again");
    }
    resumed_length_ = status.st_size;
    if (resumed_length_ > size) {
        throw FetchError("Size mismatch: " + shown_name() + " holds " +
                         std::to_string(resumed_length_) + " bytes, the file on the server has " +
                         std::to_string(size) + "; " + start_over_advice());
    }
    const std::int64_t recorded = recorded_size();
    if (recorded < 0) {
        throw FetchError(shown_name() +
                         " has no record of the size it was started for, so it may be part of "
                         "another file; " +
                         start_over_advice());
    }
    if (recorded != size) {
        throw FetchError(shown_name() + " was started for a file of " + std::to_string(recorded) +
                         " bytes, the file on the server has " + std::to_string(size) + "; " +
                         start_over_advice());
    }
}

// -1 when there is no usable record.
std::int64_t PartFile::recorded_size() const {
    const UniqueFd record(
        ::openat(folder_.fd(), names_.record.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (!record.valid()) return -1;
    char text[kRecordRoom];
    const ssize_t got = ::read(record.get(), text, sizeof text);
    if (got <= 0) return -1;
    std::int64_t size = -1;
    const char* end = text + got;
    const auto [stop, ec] = std::from_chars(text, end, size);
    if (ec != std::errc{} || stop == text || !(stop == end || (*stop == '\n' && stop + 1 == end))) {
        return -1;
    }
    return size;
}

void PartFile::fail(const char* action, const std::string& name) const {
    throw FetchError(std::string(action) + " " + printable_text(folder_.path_of(name).string()) +
                     ": " + std::strerror(errno));
}

void PartFile::write_at(std::int64_t offset, std::span<const char> bytes) {
    while (!bytes.empty()) {
        const ssize_t written = ::pwrite(fd_.get(), bytes.data(), bytes.size(), offset);
        if (written < 0) {
            if (errno == EINTR) continue;
            fail("Cannot write to", names_.part);
        }
        bytes = bytes.subspan(static_cast<std::size_t>(written));
        offset += written;
    }
}

void PartFile::read_at(std::int64_t offset, std::span<char> into) const {
    while (!into.empty()) {
        const ssize_t got = ::pread(fd_.get(), into.data(), into.size(), offset);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) fail("Cannot read back", names_.part);
        if (got == 0) {
            throw FetchError("Cannot read back " + shown_name() + ": it ends early");
        }
        into = into.subspan(static_cast<std::size_t>(got));
        offset += got;
    }
}

void PartFile::digest_prefix(std::int64_t length, Sha256Digest& digest) const {
    std::vector<char> buffer(1 << 20);
    for (std::int64_t offset = 0; offset < length;) {
        const auto wanted = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(buffer.size()), length - offset));
        read_at(offset, std::span<char>(buffer.data(), wanted));
        digest.update(std::span<const char>(buffer.data(), wanted));
        offset += static_cast<std::int64_t>(wanted);
    }
}

std::int64_t PartFile::current_length() const {
    struct stat status {};
    if (::fstat(fd_.get(), &status) != 0) fail("Cannot read the size of", names_.part);
    return status.st_size;
}

void PartFile::sync() const {
    if (::fsync(fd_.get()) != 0) fail("Cannot flush", names_.part);
}

void PartFile::commit(const std::string& final_name, bool replace) {
    const int folder_fd = folder_.fd();
    const char* part = names_.part.c_str();
    const int rc = replace ? ::renameat(folder_fd, part, folder_fd, final_name.c_str())
                           : rename_without_replacing(folder_fd, part, final_name.c_str());
    const std::string shown_final = printable_text(folder_.path_of(final_name).string());
    if (rc != 0 && errno == EEXIST) {
        throw FetchError(shown_final + " appeared while fetching and is left as it is; " +
                         shown_name() +
                         " holds the fetched file: give --force with --resume to replace it");
    }
    if (rc != 0) {
        throw FetchError("Cannot rename " + shown_name() + " to " + shown_final + ": " +
                         std::strerror(errno));
    }
    ::unlinkat(folder_fd, names_.record.c_str(), 0);
    folder_.sync();
}

}  // namespace filesend
