#pragma once
// What this system makes of the name a server sends, beyond the rules of
// every system (client/received_name.h). Each platform's file
// (local_names_posix.cpp, local_names_windows.cpp) says it.

#include <string>
#include <string_view>

namespace filesend {

// The received bytes as the name of a file here, in UTF-8 where the system
// names files in UTF-16: on Windows a name that is not UTF-8 is read in the
// ANSI code page, as a sender on Windows writes it. POSIX keeps the bytes.
std::string local_name_of(const std::string& received);

// Why a folder of this system cannot hold the name (to follow "it"), or an
// empty text when it can.
std::string local_unusable_name_reason(std::string_view name);

// What the help says of received names on this system; empty where it has
// nothing to add.
const char* local_names_help();

}  // namespace filesend
