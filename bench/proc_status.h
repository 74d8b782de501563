#pragma once
// What the kernel reports about this process: resident memory, threads and
// the descriptor limit.

#include <cstdint>

namespace filesend::bench {

// VmRSS of /proc/self/status in KiB.
std::int64_t resident_kib();
// Entries of /proc/self/task.
std::int64_t thread_count();
// Raises the soft RLIMIT_NOFILE to the hard limit and returns the new soft
// limit; a thousand idle clients need two descriptors each in one process.
std::int64_t raise_open_file_limit();

}  // namespace filesend::bench
