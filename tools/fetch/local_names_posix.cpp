#include "tools/fetch/local_names.h"

namespace filesend {

// A POSIX name is bytes: they stay as the server sent them.
std::string local_name_of(const std::string& received) { return received; }

std::string local_unusable_name_reason(std::string_view) { return {}; }

const char* local_names_help() { return ""; }

}  // namespace filesend
