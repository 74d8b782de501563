#include "receive/fetch_target.h"

#include <utility>
#include <vector>

#include "client/fetch_error.h"
#include "names/printable_text.h"
#include "names/received_name.h"
#include "receive/output_folder.h"
#include "receive/receive_events.h"
#include "receive/utf8_path.h"

namespace filesend {
namespace {

// The name is shown as read (or as it came, when it could not be read), with
// every byte a terminal would act on escaped.
[[noreturn]] void refuse(const std::string& name, const std::string& reason,
                         FailureCase what = FailureCase::name_unusable) {
    throw ReceiveFailure(
        ReceiveFailureKind::name_refused,
        "Refusing the file name \"" + printable_text(name) + "\" sent by the server: " + reason,
        std::nullopt, {.what = what});
}

// Why the name cannot be a file's name in a folder here, or an empty text.
std::string unusable_reason(const std::string& name) {
    const std::string reason = unusable_name_reason(name);
    return reason.empty() ? local_unusable_name_reason(name) : reason;
}

// A character that reorders the text around it would make the file read as
// another wherever it is listed: each is replaced, and the change is said.
std::string in_stored_order(const std::string& name, std::vector<std::string>& changes) {
    std::string replaced = without_direction_controls(name);
    if (replaced != name) {
        changes.push_back("The name " + printable_text(name) +
                          " held characters that change the direction of the text around "
                          "them; each is replaced by _.");
    }
    return replaced;
}

FetchTarget target_at(const std::filesystem::path& output) {
    const std::string name = utf8_from_path(output.filename());
    if (name.empty() || name == "." || name == "..") {
        std::error_code error;
        if (!std::filesystem::exists(output, error)) {
            throw ReceiveFailure(
                ReceiveFailureKind::folder_not_writable,
                "The folder " + printable_text(utf8_from_path(output)) + " does not exist");
        }
        throw ReceiveFailure(ReceiveFailureKind::name_refused,
                             "The output " + printable_text(utf8_from_path(output)) +
                                 " is neither a folder nor a file name");
    }
    // A name this system's folders cannot hold would fail at the create, or
    // on Windows open a device.
    const std::string reason = local_unusable_name_reason(name);
    if (!reason.empty()) {
        throw ReceiveFailure(ReceiveFailureKind::name_refused,
                             "The output " + printable_text(utf8_from_path(output)) +
                                 " cannot be a file's name here: it " + reason);
    }
    return {output.parent_path(), name, {}, {}};
}

}  // namespace

FetchTarget choose_target(const std::string& server_name,
                          const std::optional<std::filesystem::path>& output,
                          NameEncoding encoding) {
    if (output && !std::filesystem::is_directory(*output)) {
        FetchTarget target = target_at(*output);
        const auto text = received_name_text(server_name, encoding);
        target.offered = printable_text(text ? *text : server_name);
        return target;
    }
    const std::optional<std::string> text = received_name_text(server_name, encoding);
    if (!text) {
        refuse(server_name,
               std::string("it is not UTF-8, and not valid ") + name_encoding_label(encoding) +
                   " either",
               FailureCase::name_unreadable);
    }
    // A name read in the sender's code page is the name the sender gave, not
    // a change of it: a Windows sender names every file so.
    std::vector<std::string> changes;
    if (!output) {
        const std::string reason = unusable_reason(*text);
        if (!reason.empty()) refuse(*text, "it " + reason);
        std::string name = in_stored_order(*text, changes);
        return {{}, std::move(name), printable_text(*text), std::move(changes)};
    }
    const std::string last(last_component(*text));
    const std::string reason = unusable_reason(last);
    if (!reason.empty()) refuse(*text, "its last component " + reason);
    if (last != *text) {
        changes.push_back("The name " + printable_text(*text) +
                          " held folders; only its last part is used.");
    }
    std::string name = in_stored_order(last, changes);
    return {*output, std::move(name), printable_text(*text), std::move(changes)};
}

}  // namespace filesend
