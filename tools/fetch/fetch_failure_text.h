#pragma once
// What filesend-fetch says of a receive that failed: the library's cause,
// then what this program's user can do next, in its own options.

#include <string>

#include "receive/receive_events.h"

namespace filesend {

// The message after "filesend-fetch: ", without the line end.
std::string fetch_failure_text(const ReceiveFailure& failure);

}  // namespace filesend
