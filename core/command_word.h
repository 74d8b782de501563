#pragma once
// A client line with a..z made capitals and every other byte kept, so that
// commands match in any letter case while other bytes (UTF-8 included) pass
// through untouched.

#include <string>
#include <string_view>

namespace filesend {

// Upper-cases in place: the per-chunk path then allocates nothing for it.
void make_command_word(std::string& line);

std::string command_word(std::string_view line);

}  // namespace filesend
