#pragma once
// Human-readable sizes, rates and durations for the progress lines.

#include <cstdint>
#include <string>

namespace filesend {

// "0 B", "1023 B", "1.0 KiB", "12.3 MiB", "4.0 GiB".
std::string format_bytes(double bytes);
// format_bytes + "/s".
std::string format_rate(double bytes_per_second);
// "0:07", "12:34", "1:02:03"; "--:--" when unknown (negative or not finite).
std::string format_duration(double seconds);

}  // namespace filesend
