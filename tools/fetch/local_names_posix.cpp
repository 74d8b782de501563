/*
 * Refuses no name and adds nothing to the help text.
 */
#include "tools/fetch/local_names.h"

namespace filesend {

std::string local_unusable_name_reason(std::string_view) { return {}; }

const char* local_names_help() { return ""; }

}  // namespace filesend
