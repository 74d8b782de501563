#pragma once
// The system's description of an error number as it appears inside this
// program's own messages, which add their own punctuation.

#include <string>

namespace filesend {

// strerror(errnum) with trailing blanks, control characters and periods cut off.
std::string system_error_text(int errnum);

}  // namespace filesend
