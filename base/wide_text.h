#pragma once
// Conversions between UTF-8 and the UTF-16 of the Windows API; Windows only.

#include <string>
#include <string_view>

namespace filesend {

std::wstring wide_from_utf8(std::string_view text);

// The text in a code page: CP_UTF8, or CP_ACP with the system's default for
// characters the code page cannot hold.
std::string narrow_from_wide(std::wstring_view text, unsigned int code_page);

}  // namespace filesend
