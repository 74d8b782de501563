#pragma once
// The one error a served file that cannot be opened gives, on every platform:
// OpenFailed "Cannot open file "<absolute path>". <reason>".

#include <string>

namespace filesend {

[[noreturn]] void throw_open_failed(const std::string& path, const std::string& reason);
// The reason is the system's text for its error number (errno, or
// GetLastError() on Windows).
[[noreturn]] void throw_open_failed(const std::string& path, int system_error);

}  // namespace filesend
