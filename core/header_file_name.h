#pragma once
// The name a BEGIN header carries: the last part of the file-name text, in
// the bytes each platform's rule gives (header_file_name_posix.cpp,
// header_file_name_windows.cpp).

#include <string>
#include <string_view>

namespace filesend {

// The bytes of the name after the file-name text's last separator, CR and LF
// made '_' so that no name can split the header line; every other byte goes
// out unchanged.
// - POSIX: the path's own bytes after the last '/' or '\'.
// - Windows: the text (UTF-8) in the ANSI code page, after the last '\' or
//   ':', where a 0x5C that is the second byte of a double-byte character is
//   no separator; a character the code page cannot hold becomes what the
//   system's conversion makes of it ('?' when it has no near equivalent).
std::string header_file_name(std::string_view file_name_text);

}  // namespace filesend
