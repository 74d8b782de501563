#pragma once
// The yardstick every service figure is divided by: the same file sent as one
// plain TCP stream over loopback, 32 KiB reads and 32 KiB writes, no protocol.

#include <cstdint>
#include <filesystem>

namespace filesend::bench {

struct StreamResult {
    std::int64_t bytes = 0;
    double seconds = 0;
    double sender_cpu_seconds = 0;  // CPU time of the sending thread alone
};

// Streams the whole file once from a sender thread to this thread and
// returns what arrived and how long it took from connect to the end of the
// stream.
StreamResult stream_file_over_loopback(const std::filesystem::path& path);

}  // namespace filesend::bench
