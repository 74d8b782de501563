#pragma once
// What this system makes of the name a server sends (as UTF-8 text, see
// client/received_name.h), beyond the rules of every system. Each platform's file
// (local_names_posix.cpp, local_names_windows.cpp) says it.

#include <string>
#include <string_view>

namespace filesend {

// Why a folder of this system cannot hold the name (to follow "it"), or an
// empty text when it can.
std::string local_unusable_name_reason(std::string_view name);

// What the help says of received names on this system; empty where it has
// nothing to add.
const char* local_names_help();

}  // namespace filesend
