/*
 * Reports success without any work, so shared callers need no platform check.
 */
#include "socket/winsock_start.h"

namespace filesend {

int start_winsock_once() noexcept { return 0; }

}  // namespace filesend
