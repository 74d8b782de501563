#include <windows.h>

#include "base/long_path.h"

namespace filesend {
namespace {

bool is_prefixed(const std::wstring& path) {
    return path.starts_with(LR"(\\?\)") || path.starts_with(LR"(\\.\)") ||
           path.starts_with(LR"(\??\)");
}

// GetFullPathNameW, in a buffer of the size it asks for.
std::wstring full_path(const std::wstring& path) {
    std::wstring full(MAX_PATH, L'\0');
    while (true) {
        const DWORD length =
            GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        if (length == 0) return path;
        if (length < full.size()) {
            full.resize(length);
            return full;
        }
        full.resize(length);
    }
}

}  // namespace

std::wstring long_path(const std::wstring& path) {
    if (path.empty() || is_prefixed(path)) return path;
    const std::wstring full = full_path(path);
    // A device (NUL, CON, COM1) is left to the system as it was named.
    if (is_prefixed(full)) return path;
    if (full.starts_with(LR"(\\)")) return LR"(\\?\UNC\)" + full.substr(2);
    if (full.size() >= 2 && full[1] == L':') return LR"(\\?\)" + full;
    return full;
}

}  // namespace filesend
