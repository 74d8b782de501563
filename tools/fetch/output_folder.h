#pragma once
// The folder a fetch writes into, opened once: every file in it is then
// reached relative to this descriptor, so a folder renamed or swapped for a
// link while fetching cannot send the bytes elsewhere.

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "core/unique_fd.h"

namespace filesend {

class OutputFolder {
public:
    // An empty path is the current folder. Throws FetchError.
    explicit OutputFolder(const std::filesystem::path& path);

    int fd() const { return fd_.get(); }
    // The path a name inside the folder is shown as.
    std::filesystem::path path_of(const std::string& name) const { return path_ / name; }
    // Whether anything (a file, a folder, a link, even a dangling one) has the name.
    bool holds(const std::string& name) const { return entry_mode(name).has_value(); }
    // The type and permission bits of the entry itself (a link is not followed).
    std::optional<mode_t> entry_mode(const std::string& name) const;
    // The longest file name the folder's file system takes, in bytes.
    std::size_t name_max() const;
    // Makes the folder's entries (a rename) durable. Throws FetchError.
    void sync() const;

private:
    std::filesystem::path path_;
    UniqueFd fd_;
};

}  // namespace filesend
