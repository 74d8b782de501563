/*
 * Takes a drop only when it is one item naming a regular file, and hands its path back unchanged.
 */
#include "controller/dropped_file.h"

#include <filesystem>
#include <system_error>

namespace filesend {

std::optional<std::string> dropped_file(const DroppedItems& items) {
    if (items.size() != 1 || items.front().empty()) return std::nullopt;
    const std::string& path = items.front();
    // The path is UTF-8 on every platform.
    const std::filesystem::path file(std::u8string(path.begin(), path.end()));
    // With an error code, a missing or unreadable path gives false instead of an exception.
    std::error_code error;
    if (!std::filesystem::is_regular_file(file, error)) return std::nullopt;
    return path;
}

}  // namespace filesend
