#include <windows.h>

#include "base/system_error_text.h"
#include "tests/core/held_file_reason.h"

namespace filesend {

// The open shares nothing, so another open ends in a sharing violation.
std::string held_file_reason() { return system_error_text(ERROR_SHARING_VIOLATION); }

}  // namespace filesend
