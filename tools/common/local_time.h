#pragma once
// The local calendar time of a moment, safe from any thread.

#include <ctime>

namespace filesend {

std::tm local_time(std::time_t seconds);

}  // namespace filesend
