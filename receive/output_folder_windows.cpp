#include <windows.h>

#include "base/long_path.h"
#include "base/system_error_text.h"
#include "client/fetch_error.h"
#include "names/printable_text.h"
#include "names/utf8_text.h"
#include "names/windows_folder_names.h"
#include "receive/output_folder.h"
#include "receive/receive_events.h"

namespace filesend {
namespace {

// What NTFS and exFAT take, for a volume that cannot say.
constexpr DWORD kFallbackNameMax = 255;

HANDLE raw(std::intptr_t handle) { return reinterpret_cast<HANDLE>(handle); }

// Held without delete sharing: while the fetch runs, nobody renames or
// removes the folder (nor, on NTFS, any folder above it).
std::intptr_t open_folder(const std::filesystem::path& path) {
    const HANDLE folder = ::CreateFileW(long_path(path.empty() ? L"." : path.native()).c_str(),
                                        FILE_LIST_DIRECTORY | FILE_READ_ATTRIBUTES,
                                        FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                        FILE_FLAG_BACKUP_SEMANTICS, nullptr);
    return reinterpret_cast<std::intptr_t>(folder);
}

}  // namespace

std::string local_unusable_name_reason(std::string_view name) {
    return windows_unusable_name_reason(name);
}

bool folders_refuse_windows_names() { return true; }

OutputFolder::OutputFolder(const std::filesystem::path& path)
    : path_(path), handle_(open_folder(path)) {
    DWORD error = handle_.valid() ? 0 : ::GetLastError();
    BY_HANDLE_FILE_INFORMATION information{};
    if (error == 0 && (::GetFileInformationByHandle(raw(handle_.get()), &information) == 0 ||
                       (information.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) == 0)) {
        error = ERROR_DIRECTORY;
    }
    if (error != 0) {
        throw ReceiveFailure(ReceiveFailureKind::folder_not_writable,
                             "Cannot open the folder " +
                                 printable_text(path.empty() ? "." : utf8_from_path(path)) + ": " +
                                 system_error_text(static_cast<int>(error)));
    }
}

std::optional<EntryKind> OutputFolder::entry_kind(const std::string& name) const {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (::GetFileAttributesExW(long_path(path_of(name).native()).c_str(), GetFileExInfoStandard,
                               &data) == 0) {
        return {};
    }
    // A reparse point first: a symbolic link to a folder is a link, as on POSIX.
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_REPARSE_POINT) != 0) return EntryKind::link;
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0) return EntryKind::folder;
    if ((data.dwFileAttributes & FILE_ATTRIBUTE_DEVICE) != 0) return EntryKind::other;
    return EntryKind::regular_file;
}

std::size_t OutputFolder::name_max() const {
    DWORD limit = 0;
    if (::GetVolumeInformationByHandleW(raw(handle_.get()), nullptr, 0, nullptr, &limit, nullptr,
                                        nullptr, 0) == 0 ||
        limit == 0) {
        limit = kFallbackNameMax;
    }
    return limit;
}

std::size_t OutputFolder::name_length(std::string_view name) { return utf16_length(name); }

std::string_view OutputFolder::name_length_unit() { return "UTF-16 units"; }

// Nothing to flush: the final move is written through (MOVEFILE_WRITE_THROUGH)
// and NTFS journals the folder's entries.
void OutputFolder::sync() const {}

}  // namespace filesend
