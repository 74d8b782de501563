#pragma once
// What each platform's file (system_error_text_posix.cpp,
// system_error_text_windows.cpp) supplies to system_error_text.

#include <string>

namespace filesend {

// The system's own text for the error number as the system gives it, in
// UTF-8 on Windows; empty when the system has none.
std::string system_error_description(int errnum);

}  // namespace filesend
