/*
 * Asks the system for a folder's available space, with an empty path standing for the current
 * folder.
 */
#include "controller/folder_space.h"

#include <algorithm>
#include <limits>
#include <system_error>

namespace filesend {

std::optional<std::int64_t> folder_free_space(const std::filesystem::path& folder) {
    std::error_code error;
    const std::filesystem::space_info space =
        std::filesystem::space(folder.empty() ? std::filesystem::path(".") : folder, error);
    // The standard library reports a figure it cannot determine as -1 converted to uintmax_t.
    if (error || space.available == static_cast<std::uintmax_t>(-1)) return std::nullopt;
    constexpr auto kMost = static_cast<std::uintmax_t>(std::numeric_limits<std::int64_t>::max());
    // Capped before the cast, so a huge figure cannot turn negative.
    return static_cast<std::int64_t>(std::min(space.available, kMost));
}

}  // namespace filesend
