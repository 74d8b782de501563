#pragma once
// The legacy code pages a sender may write a file name in, for a name that
// is not UTF-8: a sender on Chinese Windows writes its ANSI code page (936,
// which GB18030 covers; or Big5, 950). Each platform's file reads them with
// the system's converter (name_encoding_posix.cpp with iconv,
// name_encoding_windows.cpp with MultiByteToWideChar).

#include <optional>
#include <string>
#include <string_view>

namespace filesend {

enum class NameEncoding { gb18030, big5 };

// The name messages give the encoding: "GB18030", "Big5".
const char* name_encoding_label(NameEncoding encoding);

// The encoding a user names: "gb18030" or "big5"; nullopt for anything else.
std::optional<NameEncoding> name_encoding_named(std::string_view name);

// The bytes read in the encoding, as UTF-8; nullopt when they are not valid
// there (a byte no character starts with, a character cut short).
std::optional<std::string> utf8_from_name_encoding(std::string_view bytes, NameEncoding encoding);

}  // namespace filesend
