/*
 * Makes the tests' folders and sparse files with Win32 calls. A folder gets a random name, tried
 * again on a collision; a file is created, marked sparse, extended to its size and only then given
 * its bytes.
 */
#include <windows.h>
#include <winioctl.h>

#include <random>
#include <stdexcept>

#include "base/unique_handle_windows.h"
#include "tests/support/test_files.h"

namespace filesend::test_support {
namespace {

constexpr int kNameAttempts = 100;

// The sparse mark comes before the new length, so that the extended range takes no disk space.
// SetEndOfFile cuts or extends at the file pointer, hence the seek first.
bool make_sparse_with_size(HANDLE file, std::int64_t size) {
    DWORD returned = 0;
    LARGE_INTEGER end{};
    end.QuadPart = size;
    return DeviceIoControl(file, FSCTL_SET_SPARSE, nullptr, 0, nullptr, 0, &returned, nullptr) &&
           SetFilePointerEx(file, end, nullptr, FILE_BEGIN) && SetEndOfFile(file);
}

bool write_at(HANDLE file, std::int64_t offset, const std::string& bytes) {
    OVERLAPPED at{};
    // The 64-bit offset goes in two halves: 5 GiB (0x140000000) gives Offset 0x40000000 and
    // OffsetHigh 1.
    at.Offset = static_cast<DWORD>(offset & 0xFFFFFFFF);
    at.OffsetHigh = static_cast<DWORD>(offset >> 32);
    DWORD written = 0;
    // The handle is not opened for overlapped I/O, so the write is complete on return and `at`
    // only supplies the position.
    return WriteFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &written, &at) &&
           written == bytes.size();
}

}  // namespace

std::filesystem::path make_temporary_directory() {
    std::random_device random;
    const std::filesystem::path base = std::filesystem::temp_directory_path();
    for (int attempt = 0; attempt < kNameAttempts; ++attempt) {
        const std::filesystem::path candidate =
            base / ("filesend-test-" + std::to_string(random()));
        if (CreateDirectoryW(candidate.c_str(), nullptr)) return candidate;
        // Only a name already taken is worth another try; another error would most likely repeat.
        if (GetLastError() != ERROR_ALREADY_EXISTS) break;
    }
    throw std::runtime_error("cannot create a temporary folder");
}

void write_sparse_file_at(const std::filesystem::path& path, std::int64_t size, std::int64_t offset,
                          const std::string& bytes) {
    const WindowsHandle file(CreateFileW(path.c_str(), GENERIC_READ | GENERIC_WRITE, 0, nullptr,
                                         CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    // CreateFileW reports failure with this value, not with null.
    if (file.get() == INVALID_HANDLE_VALUE) {
        throw std::runtime_error("cannot create " + path.string());
    }
    if (!make_sparse_with_size(file.get(), size) || !write_at(file.get(), offset, bytes)) {
        throw std::runtime_error("cannot fill " + path.string());
    }
}

}  // namespace filesend::test_support
