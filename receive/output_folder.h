#pragma once
// The folder a fetch writes into, opened once and held open: on POSIX every
// file in it is reached relative to the descriptor, and on Windows the open
// folder cannot be renamed or removed, so a folder renamed or swapped for a
// link while fetching cannot send the bytes elsewhere. Each platform's file
// (output_folder_posix.cpp, output_folder_windows.cpp) makes its calls and
// says which names its folders cannot hold.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/native_file.h"
#include "receive/utf8_path.h"

namespace filesend {

// Why a folder of this system cannot hold the name (to follow "it"), or an
// empty text when it can: beyond the rules of every system (see
// names/received_name.h), the names Windows reserves, on Windows.
std::string local_unusable_name_reason(std::string_view name);

// Whether this system's folders refuse the names Windows reserves.
bool folders_refuse_windows_names();

// What an entry of the folder is, the entry itself (a link is not followed;
// on Windows every reparse point, a junction too, counts as a link).
enum class EntryKind { regular_file, folder, link, other };

class OutputFolder {
public:
    // An empty path is the current folder. Throws FetchError.
    explicit OutputFolder(const std::filesystem::path& path);

    // The system's handle of the open folder: a descriptor on POSIX, a
    // HANDLE on Windows.
    std::intptr_t native_handle() const { return handle_.get(); }
    // The path a name inside the folder is shown as, and reached by where
    // no handle-relative call exists.
    std::filesystem::path path_of(const std::string& name) const {
        return path_ / path_from_utf8(name);
    }
    // Whether anything (a file, a folder, a link, even a dangling one) has the name.
    bool holds(const std::string& name) const { return entry_kind(name).has_value(); }
    std::optional<EntryKind> entry_kind(const std::string& name) const;
    // The longest file name the folder's file system takes, as it asks the
    // file system, in the units of name_length.
    std::size_t name_max() const;
    // A UTF-8 name's length as the folder's file system counts it: bytes on
    // POSIX, UTF-16 units on Windows (where 文 x 90 is 90 of NTFS's 255).
    static std::size_t name_length(std::string_view name);
    // What name_length counts, for a message: "bytes", "UTF-16 units".
    static std::string_view name_length_unit();
    // Makes the folder's entries (a rename) durable. Throws FetchError.
    void sync() const;

private:
    std::filesystem::path path_;
    NativeFile handle_;
};

}  // namespace filesend
