#include "tests/core/held_file_reason.h"

namespace filesend {

// The advisory lock is taken without waiting: EWOULDBLOCK.
std::string held_file_reason() { return "Resource temporarily unavailable"; }

}  // namespace filesend
