#pragma once
// Figures of a benchmark: medians of repeated runs and throughput.

#include <time.h>

#include <chrono>
#include <cstdint>
#include <vector>

namespace filesend::bench {

// Repeated measurements of one figure; the median is what gets reported
// because the machine is shared and a single slow run says nothing.
class Samples {
public:
    void add(double value) { values_.push_back(value); }
    double median() const;
    double min() const;
    double max() const;
    std::size_t count() const { return values_.size(); }

private:
    std::vector<double> values_;
};

inline constexpr double kMiB = 1024.0 * 1024.0;

inline double mib_per_second(std::int64_t bytes, double seconds) {
    return seconds > 0 ? static_cast<double>(bytes) / kMiB / seconds : 0.0;
}

class Stopwatch {
public:
    Stopwatch() : start_(std::chrono::steady_clock::now()) {}
    double seconds() const {
        return std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count();
    }

private:
    std::chrono::steady_clock::time_point start_;
};

// CPU time of every thread of this process, the clients' and the service's
// alike: unlike wall time, it barely moves when other programs load the
// machine.
class CpuStopwatch {
public:
    CpuStopwatch() : start_(now()) {}
    double seconds() const { return now() - start_; }

private:
    static double now() {
        timespec time{};
        clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &time);
        return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
    }
    double start_;
};

inline double cpu_seconds_per_gib(std::int64_t bytes, double cpu_seconds) {
    return bytes > 0 ? cpu_seconds * (1024.0 * kMiB) / static_cast<double>(bytes) : 0.0;
}

}  // namespace filesend::bench
