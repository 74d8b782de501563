/*
 * Chooses the folder and file name to write to from --output and the server's name. A name taken
 * from the server must pass unusable_name_reason first; one the user gave as a file path does not
 * go through that check.
 */
#include "tools/fetch/fetch_target.h"

#include "client/fetch_error.h"
#include "client/header_line.h"
#include "client/received_name.h"

namespace filesend {
namespace {

[[noreturn]] void refuse(const std::string& server_name, const std::string& reason,
                         const char* advice) {
    throw FetchError("Refusing the file name \"" + printable_text(server_name) +
                     "\" sent by the server: " + reason + "; " + advice);
}

FetchTarget target_at(const std::filesystem::path& output) {
    // "out/a.bin" gives folder "out" and name "a.bin"; a path ending in a slash has an empty name.
    const std::string name = output.filename().string();
    if (name.empty() || name == "." || name == "..") {
        // With an error_code, a failed lookup counts as not existing instead of throwing.
        std::error_code error;
        if (!std::filesystem::exists(output, error)) {
            throw FetchError("The folder " + printable_text(output.string()) + " does not exist");
        }
        throw FetchError("The output " + printable_text(output.string()) +
                         " is neither a folder nor a file name");
    }
    return {output.parent_path(), name};
}

}  // namespace

FetchTarget choose_target(const std::string& server_name,
                          const std::optional<std::filesystem::path>& output) {
    if (output && !std::filesystem::is_directory(*output)) return target_at(*output);
    if (!output) {
        const std::string reason = unusable_name_reason(server_name);
        if (!reason.empty()) {
            refuse(server_name, "it " + reason, "choose a file with --output PATH");
        }
        // An empty folder path stands for the current folder.
        return {{}, server_name};
    }
    // Inside a given folder only the last component of the server's name is used and checked.
    const std::string name(last_component(server_name));
    const std::string reason = unusable_name_reason(name);
    if (!reason.empty()) {
        refuse(server_name, "its last component " + reason, "give --output a file path");
    }
    return {*output, name};
}

}  // namespace filesend
