#pragma once
// The system's description of an error number as it appears inside this
// program's own messages, which add their own punctuation.

#include <string>

namespace filesend {

// The system's text for the platform's error number (errno on POSIX, a
// GetLastError or WSAGetLastError code on Windows) with trailing blanks,
// control characters and periods cut off; UTF-8 on Windows. "Unknown error N"
// when the system has no text for it.
std::string system_error_text(int errnum);

// The system's own text for the error number as the system gives it, in
// UTF-8 on Windows; empty when the system has none. Each platform's file
// (system_error_text_posix.cpp, system_error_text_windows.cpp) asks its
// system.
std::string system_error_description(int errnum);

}  // namespace filesend
