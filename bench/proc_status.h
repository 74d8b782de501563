#pragma once
// What the kernel reports about this process: resident memory, threads and
// the descriptor limit.

#include <cstdint>
#include <string>

namespace filesend::bench {

// VmRSS of /proc/self/status in KiB.
std::int64_t resident_kib();
// Entries of /proc/self/task.
std::int64_t thread_count();
// Raises the soft RLIMIT_NOFILE to the hard limit and returns the new soft
// limit; a thousand idle clients need two descriptors each in one process.
std::int64_t raise_open_file_limit();

// "N cores, kernel R, load A B C": what a figure must be read against.
std::string host_summary();

}  // namespace filesend::bench
