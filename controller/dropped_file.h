#pragma once
// What a drop on the window offers: one local file, or nothing the window takes.

#include <optional>
#include <string>
#include <vector>

namespace filesend {

// The items of a drop as the view found them: the local path of each (UTF-8),
// or an empty text for an item that has none (a remote address).
using DroppedItems = std::vector<std::string>;

// The path of the one regular file the drop holds; nothing for folders,
// several items, remote addresses or anything that is no file.
std::optional<std::string> dropped_file(const DroppedItems& items);

}  // namespace filesend
