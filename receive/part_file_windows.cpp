#include <aclapi.h>
#include <windows.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "base/long_path.h"
#include "base/system_error_text.h"
#include "client/fetch_error.h"
#include "receive/output_folder.h"
#include "receive/part_file.h"
#include "receive/receive_events.h"

namespace filesend {
namespace {

// One call's share of a span: Windows counts in DWORD.
constexpr std::size_t kMaxCall = 1 << 30;

HANDLE raw(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// Never through a reparse point: a symbolic link or junction under the
// name is opened itself, and refused, instead of what it points to.
// Others may read the part while this fetch holds it, never change it.
NativeFile open_entry(const std::filesystem::path& path, DWORD access, DWORD disposition,
                      DWORD sharing = FILE_SHARE_READ) {
    return NativeFile(reinterpret_cast<std::intptr_t>(
        ::CreateFileW(long_path(path.native()).c_str(), access, sharing, nullptr, disposition,
                      FILE_ATTRIBUTE_NORMAL | FILE_FLAG_OPEN_REPARSE_POINT, nullptr)));
}

// What a failed call on the part or in its folder means for the user.
ReceiveFailureKind kind_of_error(DWORD error) {
    switch (error) {
        case ERROR_DISK_FULL:
        case ERROR_HANDLE_DISK_FULL:
            return ReceiveFailureKind::disk_full;
        case ERROR_ACCESS_DENIED:
        case ERROR_WRITE_PROTECT:
            return ReceiveFailureKind::folder_not_writable;
        default:
            return ReceiveFailureKind::other;
    }
}

bool exists_error(DWORD error) {
    return error == ERROR_FILE_EXISTS || error == ERROR_ALREADY_EXISTS;
}

struct LocalFreeMemory {
    void operator()(void* memory) const { ::LocalFree(memory); }
};

// The SIDs a file this user creates may be owned by: the user, and the
// token's default owner (the Administrators group for an elevated one).
std::vector<std::vector<unsigned char>> own_owners() {
    std::vector<std::vector<unsigned char>> owners;
    HANDLE token = nullptr;
    if (::OpenProcessToken(::GetCurrentProcess(), TOKEN_QUERY, &token) == 0) return owners;
    const std::unique_ptr<void, decltype(&::CloseHandle)> owned_token(token, ::CloseHandle);
    for (const TOKEN_INFORMATION_CLASS which : {TokenUser, TokenOwner}) {
        DWORD size = 0;
        ::GetTokenInformation(token, which, nullptr, 0, &size);
        std::vector<unsigned char> buffer(size);
        if (size == 0 || ::GetTokenInformation(token, which, buffer.data(), size, &size) == 0) {
            continue;
        }
        // TOKEN_USER and TOKEN_OWNER both start with the SID's address.
        const PSID sid = which == TokenUser ? reinterpret_cast<TOKEN_USER*>(buffer.data())->User.Sid
                                            : reinterpret_cast<TOKEN_OWNER*>(buffer.data())->Owner;
        const auto* bytes = static_cast<const unsigned char*>(sid);
        owners.emplace_back(bytes, bytes + ::GetLengthSid(sid));
    }
    return owners;
}

bool owned_by_this_user(HANDLE file) {
    PSID owner = nullptr;
    PSECURITY_DESCRIPTOR descriptor = nullptr;
    if (::GetSecurityInfo(file, SE_FILE_OBJECT, OWNER_SECURITY_INFORMATION, &owner, nullptr,
                          nullptr, nullptr, &descriptor) != ERROR_SUCCESS) {
        return false;
    }
    const std::unique_ptr<void, LocalFreeMemory> owned_descriptor(descriptor);
    const std::vector<std::vector<unsigned char>> owners = own_owners();
    return std::any_of(owners.begin(), owners.end(), [owner](const auto& sid) {
        return ::EqualSid(owner, const_cast<unsigned char*>(sid.data())) != 0;
    });
}

bool is_reparse_point(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION information{};
    return ::GetFileInformationByHandle(file, &information) != 0 &&
           (information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0;
}

// Why an open part or record is not one this user's fetch left, or empty
// when it may be: writing into a file with other names or another user's
// file would hand the fetched bytes to someone else. NTFS's permissions
// are lists, with no one bit for "others may write": they are not read.
std::string foreign_reason(HANDLE file) {
    BY_HANDLE_FILE_INFORMATION information{};
    if (::GetFileInformationByHandle(file, &information) == 0) return "cannot be examined";
    if ((information.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) {
        return "is a symbolic link or junction";
    }
    if ((information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0 ||
        ::GetFileType(file) != FILE_TYPE_DISK) {
        return "is not a regular file";
    }
    if (information.nNumberOfLinks != 1) return "has other names (hard links)";
    if (!owned_by_this_user(file)) return "belongs to another user";
    return {};
}

std::int64_t length_of(HANDLE file) {
    LARGE_INTEGER size{};
    if (::GetFileSizeEx(file, &size) == 0) return -1;
    return size.QuadPart;
}

// The text of an open record; none when it is empty or cannot be read.
std::optional<std::string> record_text_of(HANDLE record) {
    // One more byte than a record holds, so that a longer text reads as none.
    std::string text(kPartRecordRoom + 1, '\0');
    std::size_t done = 0;
    while (done < text.size()) {
        DWORD got = 0;
        if (::ReadFile(record, text.data() + done, static_cast<DWORD>(text.size() - done), &got,
                       nullptr) == 0 ||
            got == 0) {
            break;
        }
        done += got;
    }
    if (done == 0) return std::nullopt;
    text.resize(done);
    return text;
}

OVERLAPPED at_offset(std::int64_t offset) {
    OVERLAPPED position{};
    position.Offset = static_cast<DWORD>(static_cast<std::uint64_t>(offset) & 0xFFFFFFFFu);
    position.OffsetHigh = static_cast<DWORD>(static_cast<std::uint64_t>(offset) >> 32);
    return position;
}

}  // namespace

bool PartFile::create_part() {
    file_ = open_entry(folder_.path_of(names_.part), GENERIC_READ | GENERIC_WRITE, CREATE_NEW);
    if (file_.valid()) return true;
    if (!exists_error(::GetLastError())) fail("Cannot create", names_.part);
    return false;
}

void PartFile::create_record(const std::string& text) {
    const std::filesystem::path record_path = folder_.path_of(names_.record);
    NativeFile record = open_entry(record_path, GENERIC_WRITE, CREATE_NEW);
    if (!record.valid() && exists_error(::GetLastError()) && remove_empty_record()) {
        record = open_entry(record_path, GENERIC_WRITE, CREATE_NEW);
    }
    DWORD error = record.valid() ? 0 : ::GetLastError();
    if (record.valid()) {
        DWORD written = 0;
        const bool wrote = ::WriteFile(raw(record.get()), text.data(),
                                       static_cast<DWORD>(text.size()), &written, nullptr) != 0;
        if (wrote && written == text.size()) return;
        error = wrote ? ERROR_DISK_FULL : ::GetLastError();
    }
    // Leave nothing behind: both were created a moment ago by this process.
    if (record.valid()) {
        record.reset();
        ::DeleteFileW(long_path(record_path.native()).c_str());
    }
    file_.reset();
    ::DeleteFileW(long_path(folder_.path_of(names_.part).native()).c_str());
    if (exists_error(error)) refuse_left_record();
    ::SetLastError(error);
    fail("Cannot create", names_.record);
}

// A record left empty was never written (its fetch failed to start), so it
// holds nothing to keep. Returns whether it was removed.
bool PartFile::remove_empty_record() const {
    const std::filesystem::path record_path = folder_.path_of(names_.record);
    {
        const NativeFile record = open_entry(record_path, FILE_READ_ATTRIBUTES | READ_CONTROL,
                                             OPEN_EXISTING, FILE_SHARE_READ | FILE_SHARE_DELETE);
        if (!record.valid() || !foreign_reason(raw(record.get())).empty() ||
            length_of(raw(record.get())) != 0) {
            ::SetLastError(ERROR_FILE_EXISTS);
            return false;
        }
    }
    return ::DeleteFileW(long_path(record_path.native()).c_str()) != 0;
}

void PartFile::refuse_if_foreign_entry(const std::string& name) const {
    // Any sharing: merely looking must not fail on a file another program holds.
    const NativeFile entry =
        open_entry(folder_.path_of(name), FILE_READ_ATTRIBUTES | READ_CONTROL, OPEN_EXISTING,
                   FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE);
    if (entry.valid()) refuse_if_foreign(foreign_reason(raw(entry.get())), name);
}

void PartFile::open_existing(std::int64_t size) {
    file_ = open_entry(folder_.path_of(names_.part), GENERIC_READ | GENERIC_WRITE | READ_CONTROL,
                       OPEN_EXISTING);
    if (!file_.valid()) fail("Cannot open", names_.part);
    // Checked on the very file opened: the entry may have changed since it
    // was looked at by name.
    if (is_reparse_point(raw(file_.get()))) refuse_link(names_.part);
    refuse_if_foreign(foreign_reason(raw(file_.get())), names_.part);
    resumed_length_ = length_of(raw(file_.get()));
    if (resumed_length_ < 0) fail("Cannot read the size of", names_.part);
    check_existing(size);
}

std::optional<std::string> PartFile::record_text() const {
    const NativeFile record =
        open_entry(folder_.path_of(names_.record), GENERIC_READ | READ_CONTROL, OPEN_EXISTING);
    if (!record.valid()) return std::nullopt;
    if (is_reparse_point(raw(record.get()))) refuse_link(names_.record);
    refuse_if_foreign(foreign_reason(raw(record.get())), names_.record);
    return record_text_of(raw(record.get()));
}

std::optional<std::string> PartFile::peek_record_text(const OutputFolder& folder,
                                                      const std::string& record_name) {
    const NativeFile record =
        open_entry(folder.path_of(record_name), GENERIC_READ | READ_CONTROL, OPEN_EXISTING);
    if (!record.valid() || !foreign_reason(raw(record.get())).empty()) return std::nullopt;
    return record_text_of(raw(record.get()));
}

void PartFile::rewrite_record(const std::string& text) const {
    const NativeFile record = open_entry(folder_.path_of(names_.record),
                                         GENERIC_READ | GENERIC_WRITE | READ_CONTROL, OPEN_ALWAYS);
    if (!record.valid()) fail("Cannot write", names_.record);
    if (is_reparse_point(raw(record.get()))) refuse_link(names_.record);
    refuse_if_foreign(foreign_reason(raw(record.get())), names_.record);
    DWORD written = 0;
    if (::SetFilePointerEx(raw(record.get()), LARGE_INTEGER{}, nullptr, FILE_BEGIN) == 0 ||
        ::SetEndOfFile(raw(record.get())) == 0 ||
        ::WriteFile(raw(record.get()), text.data(), static_cast<DWORD>(text.size()), &written,
                    nullptr) == 0) {
        fail("Cannot write", names_.record);
    }
    if (written != text.size()) {
        ::SetLastError(ERROR_DISK_FULL);
        fail("Cannot write", names_.record);
    }
}

void PartFile::truncate_part() {
    if (::SetFilePointerEx(raw(file_.get()), LARGE_INTEGER{}, nullptr, FILE_BEGIN) == 0 ||
        ::SetEndOfFile(raw(file_.get())) == 0) {
        fail("Cannot empty", names_.part);
    }
}

void PartFile::fail(const char* action, const std::string& name) const {
    const DWORD error = ::GetLastError();
    throw ReceiveFailure(kind_of_error(error), std::string(action) + " " + shown(name) + ": " +
                                                   system_error_text(static_cast<int>(error)));
}

// Not reserved ahead on Windows: the writes allocate as they go.
void PartFile::release_unwritten_space() {}

void PartFile::write_at(std::int64_t offset, std::span<const char> bytes) {
    while (!bytes.empty()) {
        OVERLAPPED position = at_offset(offset);
        DWORD written = 0;
        const auto wanted = static_cast<DWORD>(std::min(bytes.size(), kMaxCall));
        if (::WriteFile(raw(file_.get()), bytes.data(), wanted, &written, &position) == 0) {
            fail("Cannot write to", names_.part);
        }
        if (written == 0) {
            ::SetLastError(ERROR_WRITE_FAULT);
            fail("Cannot write to", names_.part);
        }
        bytes = bytes.subspan(written);
        offset += written;
    }
}

void PartFile::read_at(std::int64_t offset, std::span<char> into) const {
    while (!into.empty()) {
        OVERLAPPED position = at_offset(offset);
        DWORD got = 0;
        const auto wanted = static_cast<DWORD>(std::min(into.size(), kMaxCall));
        if (::ReadFile(raw(file_.get()), into.data(), wanted, &got, &position) == 0 &&
            ::GetLastError() != ERROR_HANDLE_EOF) {
            fail("Cannot read back", names_.part);
        }
        if (got == 0) {
            throw ReceiveFailure(ReceiveFailureKind::other,
                                 "Cannot read back " + shown_name() + ": it ends early");
        }
        into = into.subspan(got);
        offset += got;
    }
}

std::int64_t PartFile::current_length() const {
    const std::int64_t length = length_of(raw(file_.get()));
    if (length < 0) fail("Cannot read the size of", names_.part);
    return length;
}

void PartFile::sync() const {
    if (::FlushFileBuffers(raw(file_.get())) == 0) fail("Cannot flush", names_.part);
}

// The part is closed first: held open without delete sharing it could not
// be moved. The move itself never replaces a file unless asked to, and
// returns only once it is on the disk.
void PartFile::commit(const std::string& final_name, bool replace) {
    file_.reset();
    const DWORD flags = MOVEFILE_WRITE_THROUGH | (replace ? MOVEFILE_REPLACE_EXISTING : 0);
    if (::MoveFileExW(long_path(folder_.path_of(names_.part).native()).c_str(),
                      long_path(folder_.path_of(final_name).native()).c_str(), flags) == 0) {
        const DWORD error = ::GetLastError();
        fail_commit(final_name, exists_error(error), system_error_text(static_cast<int>(error)));
    }
    ::DeleteFileW(long_path(folder_.path_of(names_.record).native()).c_str());
    folder_.sync();
}

}  // namespace filesend
