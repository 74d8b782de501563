#pragma once
// How much a folder's disk has free for this user: the receive window asks
// before a file is written. A seam, so that tests can give any figure.

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

namespace filesend {

// Nothing where the system cannot tell.
using FolderSpace = std::function<std::optional<std::int64_t>(const std::filesystem::path&)>;

std::optional<std::int64_t> folder_free_space(const std::filesystem::path& folder);

}  // namespace filesend
