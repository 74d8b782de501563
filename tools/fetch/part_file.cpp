#include "tools/fetch/part_file.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <string>
#include <vector>

#include "client/fetch_error.h"
#include "client/header_line.h"
#include "core/io_loop.h"
#include "core/system_error_text.h"
#include "tools/fetch/file_space.h"
#include "tools/fetch/output_folder.h"
#include "tools/fetch/sha256_digest.h"

namespace filesend {
namespace {

constexpr int kCreateFlags = O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
// An existing part or record is opened without following a link and without
// waiting: a FIFO planted under its name would otherwise hold the open for ever.
constexpr int kExistingFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
// A record is one decimal size and a line end.
constexpr std::size_t kRecordRoom = 32;

// How far into `whole` the loop has come when `rest` is what is left of it.
template <typename Byte>
off_t moved_before(std::span<Byte> whole, std::span<Byte> rest) {
    return static_cast<off_t>(whole.size() - rest.size());
}

// Moves `from` to `to` in the folder unless `to` exists. Where the file
// system cannot rename that way, a hard link (which never replaces) and an
// unlink do the same.
int rename_without_replacing(int folder_fd, const char* from, const char* to) {
    if (::renameat2(folder_fd, from, folder_fd, to, RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return -1;
    if (::linkat(folder_fd, from, folder_fd, to, 0) != 0) return -1;
    return ::unlinkat(folder_fd, from, 0);
}

// Why an existing part or record is not one this user's fetch left, or
// empty when it may be. Writing into a file with other names, another user's
// file, or one others can change would hand the fetched bytes to someone else
// (or let them change the file after its checksum is printed).
std::string foreign_reason(const struct stat& status) {
    if (S_ISLNK(status.st_mode)) return "is a symbolic link";
    if (!S_ISREG(status.st_mode)) return "is not a regular file";
    if (status.st_nlink != 1) return "has other names (hard links)";
    if (status.st_uid != ::geteuid()) return "belongs to another user";
    if ((status.st_mode & S_IWOTH) != 0) return "is writable by others, so others can change it";
    return {};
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
        // A part that --resume would refuse is named as such, never advised.
        refuse_if_foreign_entry(names_.part);
        refuse_if_foreign_entry(names_.record);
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

void PartFile::refuse_if_foreign(const struct stat& status, const std::string& name) const {
    const std::string reason = foreign_reason(status);
    if (reason.empty()) return;
    throw FetchError(printable_text(folder_.path_of(name).string()) + " " + reason +
                     ", so it is not one this fetch left: " + start_over_advice());
}

void PartFile::create_record(std::int64_t size) {
    UniqueFd record(::openat(folder_.fd(), names_.record.c_str(), O_WRONLY | kCreateFlags, 0644));
    if (!record.valid() && errno == EEXIST && remove_empty_record()) {
        record =
            UniqueFd(::openat(folder_.fd(), names_.record.c_str(), O_WRONLY | kCreateFlags, 0644));
    }
    const std::string text = std::to_string(size) + "\n";
    if (record.valid()) {
        const ssize_t written = ::write(record.get(), text.data(), text.size());
        if (written == static_cast<ssize_t>(text.size())) return;
        if (written >= 0) errno = ENOSPC;
    }
    // Leave nothing behind: both were created a moment ago by this process.
    const int error = errno;
    if (record.valid()) ::unlinkat(folder_.fd(), names_.record.c_str(), 0);
    ::unlinkat(folder_.fd(), names_.part.c_str(), 0);
    if (error == EEXIST) {
        throw FetchError(printable_text(folder_.path_of(names_.record).string()) +
                         " is left from an earlier fetch: remove it to start over");
    }
    errno = error;
    fail("Cannot create", names_.record);
}

// A record left empty was never written (its fetch failed to start), so it
// holds nothing to keep. Returns whether it was removed.
bool PartFile::remove_empty_record() const {
    struct stat status {};
    if (::fstatat(folder_.fd(), names_.record.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
        !foreign_reason(status).empty() || status.st_size != 0) {
        errno = EEXIST;
        return false;
    }
    return ::unlinkat(folder_.fd(), names_.record.c_str(), 0) == 0;
}

void PartFile::refuse_if_foreign_entry(const std::string& name) const {
    struct stat status {};
    if (::fstatat(folder_.fd(), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) == 0) {
        refuse_if_foreign(status, name);
    }
}

void PartFile::open_existing(std::int64_t size) {
    // Looked at before it is opened, so that no device is ever opened; the
    // descriptor is checked again below, as the entry may change between.
    refuse_if_foreign_entry(names_.part);
    fd_ = UniqueFd(::openat(folder_.fd(), names_.part.c_str(), O_RDWR | kExistingFlags));
    if (!fd_.valid() && errno == ELOOP) {
        throw FetchError(shown_name() +
                         " is a symbolic link, not a part a fetch left: remove "
                         "it, then fetch again");
    }
    if (!fd_.valid()) fail("Cannot open", names_.part);
    struct stat status {};
    if (::fstat(fd_.get(), &status) != 0) fail("Cannot read the size of", names_.part);
    refuse_if_foreign(status, names_.part);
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
    refuse_if_foreign_entry(names_.record);
    const UniqueFd record(::openat(folder_.fd(), names_.record.c_str(), O_RDONLY | kExistingFlags));
    if (!record.valid() && errno == ELOOP) {
        throw FetchError(
            printable_text(folder_.path_of(names_.record).string()) +
            " is a symbolic link, so it is not one this fetch left: " + start_over_advice());
    }
    if (!record.valid()) return -1;
    struct stat status {};
    if (::fstat(record.get(), &status) != 0) fail("Cannot read", names_.record);
    refuse_if_foreign(status, names_.record);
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
    const std::string reason = system_error_text(errno);
    throw FetchError(std::string(action) + " " + printable_text(folder_.path_of(name).string()) +
                     ": " + reason);
}

void PartFile::reserve(std::int64_t size) const {
    reserve_file_space(fd_.get(), resumed_length_, size - resumed_length_);
}

void PartFile::write_at(std::int64_t offset, std::span<const char> bytes) {
    const IoOutcome written = io_all_bytes(bytes, [&](std::span<const char> rest) {
        return ::pwrite(fd_.get(), rest.data(), rest.size(), offset + moved_before(bytes, rest));
    });
    if (written.done < bytes.size()) {
        errno = written.shortfall_error();
        fail("Cannot write to", names_.part);
    }
}

void PartFile::read_at(std::int64_t offset, std::span<char> into) const {
    const IoOutcome got = io_all_bytes(into, [&](std::span<char> rest) {
        return ::pread(fd_.get(), rest.data(), rest.size(), offset + moved_before(into, rest));
    });
    if (got.failed()) {
        errno = got.error;
        fail("Cannot read back", names_.part);
    }
    if (got.done < into.size()) {
        throw FetchError("Cannot read back " + shown_name() + ": it ends early");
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
                         system_error_text(errno) + "; " + shown_name() +
                         " holds the whole file: once that is mended, run the same command with "
                         "--resume to finish it");
    }
    ::unlinkat(folder_fd, names_.record.c_str(), 0);
    folder_.sync();
}

}  // namespace filesend
