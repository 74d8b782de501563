#pragma once
// What filesend-fetch says of a receive that failed: the library's cause,
// then what this program's user can do next, in its own options.

#include <string>

#include "receive/receive_events.h"

namespace filesend {

// The message after "filesend-fetch: ", without the line end.
// `output_given`: the fetch was given --output.
std::string fetch_failure_text(const ReceiveFailure& failure, bool output_given);

}  // namespace filesend
