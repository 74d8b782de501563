#include <fcntl.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <string>

#include "base/io_loop.h"
#include "base/system_error_text.h"
#include "base/unique_fd.h"
#include "client/fetch_error.h"
#include "receive/output_folder.h"
#include "receive/part_file.h"
#include "receive/receive_events.h"

namespace filesend {
namespace {

int fd_of(std::intptr_t handle) { return static_cast<int>(handle); }

constexpr int kCreateFlags = O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC;
// An existing part or record is opened without following a link and without
// waiting: a FIFO planted under its name would otherwise hold the open for ever.
constexpr int kExistingFlags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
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

// The text of an open record; none when it is empty or cannot be read.
std::optional<std::string> record_text_of(int fd) {
    // One more byte than a record holds, so that a longer text reads as none.
    std::string text(kPartRecordRoom + 1, '\0');
    const std::span<char> whole(text);
    const IoOutcome got = io_all_bytes(whole, [&](std::span<char> rest) {
        return ::pread(fd, rest.data(), rest.size(), moved_before(whole, rest));
    });
    if (got.failed() || got.done == 0) return std::nullopt;
    text.resize(got.done);
    return text;
}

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

// Room for the part's bytes is asked of the file system before they are
// written (fallocate keeping the length): the writes then find their space
// in place instead of allocating it piece by piece. Reserved in bounded
// steps ahead of the writes, never a size a peer announced all at once.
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

// What a failed call on the part or in its folder means for the user.
ReceiveFailureKind kind_of_error(int error) {
    switch (error) {
        case ENOSPC:
        case EDQUOT:
            return ReceiveFailureKind::disk_full;
        case EACCES:
        case EPERM:
        case EROFS:
            return ReceiveFailureKind::folder_not_writable;
        default:
            return ReceiveFailureKind::other;
    }
}

}  // namespace

bool PartFile::create_part() {
    file_ = NativeFile(
        ::openat(fd_of(folder_.native_handle()), names_.part.c_str(), O_RDWR | kCreateFlags, 0644));
    if (file_.valid()) return true;
    if (errno != EEXIST) fail("Cannot create", names_.part);
    return false;
}

void PartFile::create_record(const std::string& text) {
    const int folder_fd = fd_of(folder_.native_handle());
    UniqueFd record(::openat(folder_fd, names_.record.c_str(), O_WRONLY | kCreateFlags, 0644));
    if (!record.valid() && errno == EEXIST && remove_empty_record()) {
        record =
            UniqueFd(::openat(folder_fd, names_.record.c_str(), O_WRONLY | kCreateFlags, 0644));
    }
    if (record.valid()) {
        const ssize_t written = ::write(record.get(), text.data(), text.size());
        if (written == static_cast<ssize_t>(text.size())) return;
        if (written >= 0) errno = ENOSPC;
    }
    // Leave nothing behind: both were created a moment ago by this process.
    const int error = errno;
    if (record.valid()) ::unlinkat(folder_fd, names_.record.c_str(), 0);
    ::unlinkat(folder_fd, names_.part.c_str(), 0);
    if (error == EEXIST) refuse_left_record();
    errno = error;
    fail("Cannot create", names_.record);
}

// A record left empty was never written (its fetch failed to start), so it
// holds nothing to keep. Returns whether it was removed.
bool PartFile::remove_empty_record() const {
    const int folder_fd = fd_of(folder_.native_handle());
    struct stat status {};
    if (::fstatat(folder_fd, names_.record.c_str(), &status, AT_SYMLINK_NOFOLLOW) != 0 ||
        !foreign_reason(status).empty() || status.st_size != 0) {
        errno = EEXIST;
        return false;
    }
    return ::unlinkat(folder_fd, names_.record.c_str(), 0) == 0;
}

void PartFile::refuse_if_foreign_entry(const std::string& name) const {
    struct stat status {};
    if (::fstatat(fd_of(folder_.native_handle()), name.c_str(), &status, AT_SYMLINK_NOFOLLOW) ==
        0) {
        refuse_if_foreign(foreign_reason(status), name);
    }
}

void PartFile::open_existing(std::int64_t size) {
    // Looked at before it is opened, so that no device is ever opened; the
    // descriptor is checked again below, as the entry may change between.
    refuse_if_foreign_entry(names_.part);
    file_ = NativeFile(
        ::openat(fd_of(folder_.native_handle()), names_.part.c_str(), O_RDWR | kExistingFlags));
    if (!file_.valid() && errno == ELOOP) refuse_link(names_.part);
    if (!file_.valid()) fail("Cannot open", names_.part);
    struct stat status {};
    if (::fstat(fd_of(file_.get()), &status) != 0) fail("Cannot read the size of", names_.part);
    refuse_if_foreign(foreign_reason(status), names_.part);
    resumed_length_ = status.st_size;
    check_existing(size);
}

std::optional<std::string> PartFile::record_text() const {
    refuse_if_foreign_entry(names_.record);
    const UniqueFd record(
        ::openat(fd_of(folder_.native_handle()), names_.record.c_str(), O_RDONLY | kExistingFlags));
    if (!record.valid() && errno == ELOOP) refuse_link(names_.record);
    if (!record.valid()) return std::nullopt;
    struct stat status {};
    if (::fstat(record.get(), &status) != 0) fail("Cannot read", names_.record);
    refuse_if_foreign(foreign_reason(status), names_.record);
    return record_text_of(record.get());
}

std::optional<std::string> PartFile::peek_record_text(const OutputFolder& folder,
                                                      const std::string& record_name) {
    const UniqueFd record(
        ::openat(fd_of(folder.native_handle()), record_name.c_str(), O_RDONLY | kExistingFlags));
    struct stat status {};
    if (!record.valid() || ::fstat(record.get(), &status) != 0 || !foreign_reason(status).empty()) {
        return std::nullopt;
    }
    return record_text_of(record.get());
}

void PartFile::rewrite_record(const std::string& text) const {
    const int folder_fd = fd_of(folder_.native_handle());
    refuse_if_foreign_entry(names_.record);
    UniqueFd record(::openat(folder_fd, names_.record.c_str(), O_WRONLY | kExistingFlags));
    if (!record.valid() && errno == ENOENT) {
        record =
            UniqueFd(::openat(folder_fd, names_.record.c_str(), O_WRONLY | kCreateFlags, 0644));
    }
    if (!record.valid() && errno == ELOOP) refuse_link(names_.record);
    if (!record.valid()) fail("Cannot write", names_.record);
    struct stat status {};
    if (::fstat(record.get(), &status) != 0) fail("Cannot write", names_.record);
    refuse_if_foreign(foreign_reason(status), names_.record);
    if (::ftruncate(record.get(), 0) != 0) fail("Cannot write", names_.record);
    const std::span<const char> bytes(text);
    const IoOutcome written = io_all_bytes(bytes, [&](std::span<const char> rest) {
        return ::pwrite(record.get(), rest.data(), rest.size(), moved_before(bytes, rest));
    });
    if (written.done < bytes.size()) {
        errno = written.shortfall_error();
        fail("Cannot write", names_.record);
    }
}

void PartFile::truncate_part() {
    if (::ftruncate(fd_of(file_.get()), 0) != 0) fail("Cannot empty", names_.part);
}

void PartFile::fail(const char* action, const std::string& name) const {
    const int error = errno;
    throw ReceiveFailure(kind_of_error(error),
                         std::string(action) + " " + shown(name) + ": " + system_error_text(error));
}

void PartFile::reserve_up_to(std::int64_t end) {
    if (end <= reserved_end_) return;
    const std::int64_t from = std::max(reserved_end_, resumed_length_);
    reserved_end_ = std::min(size_, end + kReserveAhead);
    reserve_file_space(fd_of(file_.get()), from, reserved_end_ - from);
}

void PartFile::release_unwritten_space() {
    release_file_space_past_end(fd_of(file_.get()));
    reserved_end_ = 0;
}

void PartFile::write_at(std::int64_t offset, std::span<const char> bytes) {
    reserve_up_to(offset + static_cast<std::int64_t>(bytes.size()));
    const IoOutcome written = io_all_bytes(bytes, [&](std::span<const char> rest) {
        return ::pwrite(fd_of(file_.get()), rest.data(), rest.size(),
                        offset + moved_before(bytes, rest));
    });
    if (written.done < bytes.size()) {
        errno = written.shortfall_error();
        fail("Cannot write to", names_.part);
    }
}

void PartFile::read_at(std::int64_t offset, std::span<char> into) const {
    const IoOutcome got = io_all_bytes(into, [&](std::span<char> rest) {
        return ::pread(fd_of(file_.get()), rest.data(), rest.size(),
                       offset + moved_before(into, rest));
    });
    if (got.failed()) {
        errno = got.error;
        fail("Cannot read back", names_.part);
    }
    if (got.done < into.size()) {
        throw ReceiveFailure(ReceiveFailureKind::other,
                             "Cannot read back " + shown_name() + ": it ends early");
    }
}

std::int64_t PartFile::current_length() const {
    struct stat status {};
    if (::fstat(fd_of(file_.get()), &status) != 0) fail("Cannot read the size of", names_.part);
    return status.st_size;
}

void PartFile::sync() const {
    if (::fsync(fd_of(file_.get())) != 0) fail("Cannot flush", names_.part);
}

void PartFile::commit(const std::string& final_name, bool replace) {
    const int folder_fd = fd_of(folder_.native_handle());
    const char* part = names_.part.c_str();
    const int rc = replace ? ::renameat(folder_fd, part, folder_fd, final_name.c_str())
                           : rename_without_replacing(folder_fd, part, final_name.c_str());
    if (rc != 0) fail_commit(final_name, errno == EEXIST, system_error_text(errno));
    ::unlinkat(folder_fd, names_.record.c_str(), 0);
    folder_.sync();
}

}  // namespace filesend
