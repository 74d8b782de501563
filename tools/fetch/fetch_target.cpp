#include "tools/fetch/fetch_target.h"

#include "client/fetch_error.h"
#include "client/header_line.h"
#include "client/received_name.h"

namespace filesend {
namespace {

FetchTarget target_at(std::filesystem::path final_path) {
    std::filesystem::path part_path = final_path;
    part_path += ".part";
    return {std::move(final_path), std::move(part_path)};
}

[[noreturn]] void refuse(const std::string& server_name, const std::string& reason,
                         const char* advice) {
    throw FetchError("Refusing the file name \"" + printable_text(server_name) +
                      "\" sent by the server: " + reason + "; " + advice);
}

}  // namespace

FetchTarget choose_target(const std::string& server_name,
                          const std::optional<std::filesystem::path>& output) {
    if (output && !std::filesystem::is_directory(*output)) return target_at(*output);
    if (!output) {
        const std::string reason = unusable_name_reason(server_name);
        if (!reason.empty()) refuse(server_name, reason, "choose a file with --output PATH");
        return target_at(server_name);
    }
    const std::string name(last_component(server_name));
    const std::string reason = unusable_name_reason(name);
    if (!reason.empty()) {
        refuse(server_name, "its last component " + reason, "give --output a file path");
    }
    return target_at(*output / name);
}

}  // namespace filesend
