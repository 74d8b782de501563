#pragma once
// Where a fetched file goes. The name comes from the server, so it may only
// ever pick a file inside the chosen folder.

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "names/name_encoding.h"
#include "receive/utf8_path.h"

namespace filesend {

struct FetchTarget {
    std::filesystem::path folder;  // empty: the current folder
    std::string name;              // a plain name inside the folder, UTF-8 where names are text
    std::string offered;           // the sender's name as read, printable
    // What was changed of the offered name, and why, one sentence each.
    std::vector<std::string> changes;

    std::filesystem::path final_path() const { return folder / path_from_utf8(name); }
};

// No output: the server's name, which must be a plain usable name, in the
// current folder. An output that is a folder: the last component of the name
// inside it. Any other output: that path, whatever the name. Throws
// FetchError saying why a name is refused. A server's name that is not
// UTF-8 is read in `encoding` (see names/received_name.h), and the rules
// apply to what it reads as, with this system's own (see output_folder.h).
FetchTarget choose_target(const std::string& server_name,
                          const std::optional<std::filesystem::path>& output,
                          NameEncoding encoding = NameEncoding::gb18030);

}  // namespace filesend
