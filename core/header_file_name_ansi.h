#pragma once
// The Windows rule for the header's name once the name is in the ANSI code
// page, free of the system: which bytes lead a double-byte character is the
// caller's to say (the system's table on Windows, a fixed one in tests).

#include <functional>
#include <string>
#include <string_view>

namespace filesend {

// Whether a byte is the first of a double-byte character.
using LeadBytePredicate = std::function<bool(unsigned char)>;

// The bytes after the last '\' or ':' that is a character of its own, not
// the second byte of a double-byte character; CR and LF made '_'. A lead
// byte at the very end stands alone.
std::string header_file_name_from_ansi(std::string_view ansi,
                                       const LeadBytePredicate& is_lead_byte);

}  // namespace filesend
