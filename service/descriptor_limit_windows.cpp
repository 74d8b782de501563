#include "service/descriptor_limit.h"

namespace filesend {

// Windows sets no per-process limit on the sockets a program holds.
void raise_descriptor_limit() noexcept {}

}  // namespace filesend
