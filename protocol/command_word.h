#pragma once
// The words a receiver sends, and the rule that makes a command word of a
// line: a..z made capitals and every other byte kept, so that commands match
// in any letter case while other bytes (UTF-8 included) pass through
// untouched. Any other word is a byte offset (protocol/integer_text.h).

#include <string>
#include <string_view>

namespace filesend {

inline constexpr std::string_view kBeginWord = "BEGIN";
inline constexpr std::string_view kEndWord = "END";
inline constexpr std::string_view kCancelWord = "CANCEL";

// Upper-cases a..z in place: the per-chunk path then allocates nothing for it.
void upper_case_ascii_letters(std::string& line);

// The line as a command word, in a new string.
std::string command_word(std::string_view line);

}  // namespace filesend
