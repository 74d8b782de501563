/*
 * Leaves the name check to the client's Windows rules; the help text lists refused names by hand,
 * so it won't follow changes there.
 */
#include "client/windows_folder_names.h"
#include "tools/fetch/local_names.h"

namespace filesend {

std::string local_unusable_name_reason(std::string_view name) {
    return windows_unusable_name_reason(name);
}

const char* local_names_help() {
    return "Names a Windows folder cannot hold (CON, PRN, AUX, NUL, COM1-9, LPT1-9 with\n"
           "any extension, a trailing dot or space, any of <>:\"/\\|?*) are refused:\n"
           "choose a file with --output PATH.\n";
}

}  // namespace filesend
