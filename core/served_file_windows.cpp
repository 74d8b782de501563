// The served file on Windows: opened with no sharing at all, so while it is
// armed no other program can open it, and a file open elsewhere cannot be
// armed. Nothing can change it behind the open, so no change is looked for.

#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <string>

#include "base/long_path.h"
#include "base/wide_text.h"
#include "core/open_failure.h"
#include "core/served_file.h"

namespace filesend {
namespace {

HANDLE handle_of(const UniqueFd& fd) { return reinterpret_cast<HANDLE>(_get_osfhandle(fd.get())); }

}  // namespace

std::string absolute_path_text(const std::string& path) {
    const std::filesystem::path absolute =
        std::filesystem::absolute(std::filesystem::path(wide_from_utf8(path))).lexically_normal();
    const std::u8string utf8 = absolute.u8string();
    return {utf8.begin(), utf8.end()};
}

bool ServedFile::exists(const std::string& path) {
    if (path.empty()) return false;
    const DWORD attributes = GetFileAttributesW(long_path(wide_from_utf8(path)).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

ServedFile::ServedFile(const std::string& path) {
    const HANDLE handle = CreateFileW(long_path(wide_from_utf8(path)).c_str(), GENERIC_READ, 0,
                                      nullptr, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (handle == INVALID_HANDLE_VALUE) throw_open_failed(path, static_cast<int>(GetLastError()));
    // The descriptor owns the handle from here: closing it closes the handle.
    const int fd = _open_osfhandle(reinterpret_cast<std::intptr_t>(handle), _O_RDONLY | _O_BINARY);
    if (fd < 0) {
        CloseHandle(handle);
        throw_open_failed(path, ERROR_TOO_MANY_OPEN_FILES);
    }
    fd_ = UniqueFd(fd);
    if (GetFileType(handle) != FILE_TYPE_DISK) throw_open_failed(path, "not a regular file");
    LARGE_INTEGER size{};
    if (!GetFileSizeEx(handle, &size)) throw_open_failed(path, static_cast<int>(GetLastError()));
    size_ = size.QuadPart;
    opened_stamp_.size = size_;
}

std::size_t ServedFile::read_at(std::int64_t offset, std::span<char> buffer) const noexcept {
    const HANDLE handle = handle_of(fd_);
    std::size_t done = 0;
    while (done < buffer.size()) {
        const auto position = static_cast<std::uint64_t>(offset) + done;
        OVERLAPPED at{};
        at.Offset = static_cast<DWORD>(position & 0xFFFFFFFFu);
        at.OffsetHigh = static_cast<DWORD>(position >> 32);
        DWORD got = 0;
        const auto wanted = static_cast<DWORD>(buffer.size() - done);
        if (!ReadFile(handle, buffer.data() + done, wanted, &got, &at) || got == 0) break;
        done += got;
    }
    return done;
}

bool ServedFile::changed_since_opened() const noexcept { return false; }

}  // namespace filesend
