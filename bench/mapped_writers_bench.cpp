// What one look for another process's writable mapping of the served file
// costs, with the processes this machine runs now, and what share of one
// core the looks take at one per MappedWriterWatch::kInterval.
//
//   mapped_writers_bench [LOOKS]
//
// LOOKS (default 200) looks at a file nobody maps; the median, the least and
// the most are printed. Each look reads the map list of every process of
// this user, so the figure grows with them.

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <optional>
#include <stdexcept>
#include <string>

#include "bench/bench_main.h"
#include "bench/stats.h"
#include "core/mapped_writers.h"
#include "tests/support/temp_dir.h"

namespace filesend::bench {
namespace {

std::optional<int> parse_looks(int argc, char** argv) {
    if (argc == 1) return 200;
    if (argc != 2) return std::nullopt;
    char* end = nullptr;
    const long looks = std::strtol(argv[1], &end, 10);
    if (*end != '\0' || looks < 1 || looks > 100000) return std::nullopt;
    return static_cast<int>(looks);
}

int process_count() {
    int count = 0;
    DIR* proc = ::opendir("/proc");
    if (proc == nullptr) return 0;
    while (const dirent* entry = ::readdir(proc)) {
        if (entry->d_name[0] >= '1' && entry->d_name[0] <= '9') ++count;
    }
    ::closedir(proc);
    return count;
}

int run(int looks) {
    test_support::TempDir dir;
    const std::string path = dir.write_pattern_file("served.bin", 1 << 20);
    const UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!file.valid()) throw std::runtime_error("cannot open " + path);
    Samples milliseconds;
    for (int look = 0; look < looks; ++look) {
        const Stopwatch watch;
        if (mapped_for_writing_elsewhere(file)) throw std::runtime_error("the file is mapped");
        milliseconds.add(watch.seconds() * 1000);
    }
    const double interval_ms = static_cast<double>(MappedWriterWatch::kInterval.count());
    std::printf("processes: %d\n", process_count());
    std::printf("one look: median %.3f ms, least %.3f ms, most %.3f ms (%zu looks)\n",
                milliseconds.median(), milliseconds.min(), milliseconds.max(),
                milliseconds.count());
    std::printf("one look per %.0f ms: %.2f %% of one core while a run is served\n", interval_ms,
                100 * milliseconds.median() / interval_ms);
    return 0;
}

}  // namespace
}  // namespace filesend::bench

int main(int argc, char** argv) {
    return filesend::bench::bench_main("mapped_writers_bench", "[LOOKS]",
                                       filesend::bench::parse_looks(argc, argv),
                                       filesend::bench::run);
}
