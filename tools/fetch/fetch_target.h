#pragma once
// Where a fetched file goes. The name comes from the server, so it may only
// ever pick a file inside the chosen folder.

#include <filesystem>
#include <optional>
#include <string>

namespace filesend {

struct FetchTarget {
    std::filesystem::path folder;  // empty: the current folder
    std::string name;              // a plain name inside the folder

    std::filesystem::path final_path() const { return folder / name; }
};

// No output: the server's name, which must be a plain usable name, in the
// current folder. An output that is a folder: the last component of the name
// inside it. Any other output: that path, whatever the name. Throws
// FetchError saying why a name is refused.
FetchTarget choose_target(const std::string& server_name,
                          const std::optional<std::filesystem::path>& output);

}  // namespace filesend
