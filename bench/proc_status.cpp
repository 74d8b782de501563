/*
 * Reports memory use, thread count and load from /proc, and raises the process's limit on open
 * files. The functions share no state and can be called in any order.
 */
#include "bench/proc_status.h"

#include <sys/resource.h>
#include <sys/utsname.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

#include "base/system_error_text.h"

namespace filesend::bench {

std::int64_t resident_kib() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmRSS:") {
            std::int64_t kib = 0;
            status >> kib;
            return kib;
        }
        // Only the first word of each line is compared; the rest, up to 65536 characters, is
        // skipped to reach the next key.
        status.ignore(1 << 16, '\n');
    }
    throw std::runtime_error("no VmRSS in /proc/self/status");
}

std::int64_t thread_count() {
    std::int64_t count = 0;
    // The kernel keeps one directory here per thread, so the calling thread is counted too.
    for ([[maybe_unused]] const auto& entry :
         std::filesystem::directory_iterator("/proc/self/task")) {
        ++count;
    }
    return count;
}

std::int64_t raise_open_file_limit() {
    rlimit limit{};
    if (getrlimit(RLIMIT_NOFILE, &limit) != 0) {
        throw std::runtime_error(std::string("getrlimit: ") + system_error_text(errno));
    }
    // A process may lift its soft limit as far as the hard one without privileges.
    limit.rlim_cur = limit.rlim_max;
    if (setrlimit(RLIMIT_NOFILE, &limit) != 0) {
        throw std::runtime_error(std::string("setrlimit: ") + system_error_text(errno));
    }
    return static_cast<std::int64_t>(limit.rlim_cur);
}

std::string host_summary() {
    utsname system{};
    ::uname(&system);
    std::ifstream loadavg("/proc/loadavg");
    std::string one, five, fifteen;
    loadavg >> one >> five >> fifteen;
    return std::to_string(std::thread::hardware_concurrency()) + " cores, kernel " +
           system.release + ", load " + one + " " + five + " " + fifteen;
}

}  // namespace filesend::bench
