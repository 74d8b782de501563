/*
 * Turns byte counts, rates and seconds into short text by scaling in powers of 1024 and splitting
 * rounded seconds into clock fields.
 */
#include "tools/common/byte_units.h"

#include <cmath>
#include <cstdio>

namespace filesend {

std::string format_bytes(double bytes) {
    static constexpr const char* kUnits[] = {"B", "KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    int unit = 0;
    // 1536 is divided once and prints as "1.5 KiB"; the bound on unit keeps the index inside
    // kUnits, so larger values stay in EiB.
    while (bytes >= 1024.0 && unit + 1 < static_cast<int>(std::size(kUnits))) {
        bytes /= 1024.0;
        ++unit;
    }
    char text[32];
    if (unit == 0) {
        std::snprintf(text, sizeof text, "%.0f B", bytes);
    } else {
        std::snprintf(text, sizeof text, "%.1f %s", bytes, kUnits[unit]);
    }
    return text;
}

std::string format_rate(double bytes_per_second) { return format_bytes(bytes_per_second) + "/s"; }

std::string format_duration(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) return "--:--";
    // Rounding comes before the split, so 59.6 becomes 60 and prints as "1:00", not "0:60".
    const auto total = static_cast<long long>(std::llround(seconds));
    const long long hours = total / 3600, minutes = total / 60 % 60, secs = total % 60;
    char text[32];
    if (hours > 0) {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", hours, minutes, secs);
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld", minutes, secs);
    }
    return text;
}

}  // namespace filesend
