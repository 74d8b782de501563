#include <windows.h>

#include "base/long_path.h"
#include "base/system_error_text.h"
#include "base/unique_handle_windows.h"
#include "base/wide_text.h"
#include "tools/serve/start_errors.h"

namespace filesend {
namespace {

bool is_missing(DWORD error) {
    return error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ||
           error == ERROR_INVALID_NAME;
}

}  // namespace

// The served file's open shares nothing, so a sharing violation means that
// another program has the file open: another filesend serving it, or any
// program at all (an editor, a viewer), which Windows does not tell apart.
std::string file_error_text(const std::string& path, const std::string& fallback) {
    const std::string cannot_serve = "cannot serve " + quoted_path(path) + ": ";
    const std::wstring wide_path = long_path(wide_from_utf8(path));
    const DWORD attributes =
        path.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(wide_path.c_str());
    if (attributes == INVALID_FILE_ATTRIBUTES) {
        const DWORD error = path.empty() ? ERROR_FILE_NOT_FOUND : GetLastError();
        if (error != ERROR_SHARING_VIOLATION) {
            return cannot_serve + (is_missing(error) ? "no such file"
                                                     : system_error_text(static_cast<int>(error)));
        }
    }
    if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY)) {
        return cannot_serve + "is a folder";
    }
    const WindowsHandle file(CreateFileW(wide_path.c_str(), GENERIC_READ, 0, nullptr, OPEN_EXISTING,
                                         FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) {
        const DWORD error = GetLastError();
        if (error == ERROR_SHARING_VIOLATION) {
            return cannot_serve + "another program has the file open";
        }
        return cannot_serve + system_error_text(static_cast<int>(error));
    }
    if (GetFileType(file.get()) != FILE_TYPE_DISK) return cannot_serve + "not a regular file";
    return fallback;
}

}  // namespace filesend
