// Prints the loopback stream's throughput alone: a quick check of the
// machine before reading the service's ratios.

#include <cstdio>
#include <exception>

#include "bench/baseline_stream.h"
#include "bench/stats.h"
#include "bench/test_file.h"
#include "tests/support/temp_dir.h"

// Exits with 0 after one result line on stdout, or with 1 and a line on stderr when a run delivers
// the wrong byte count or throws.
int main() {
    using namespace filesend::bench;
    try {
        filesend::test_support::TempDir dir;
        const auto path = dir.path() / "baseline.bin";
        // 256 shifted left by 20 bits is 268,435,456 bytes, or 256 MiB.
        constexpr std::int64_t kSize = 256LL << 20;
        make_test_file(path, kSize);
        stream_file_over_loopback(path);  // warm-up
        Samples mib_s;
        // An odd number of runs has one middle value, so a single slow run does not move the
        // median far.
        for (int run = 0; run < 7; ++run) {
            const StreamResult result = stream_file_over_loopback(path);
            // A short stream would still give a plausible rate, so it ends the program before it
            // can enter the samples.
            if (result.bytes != kSize) {
                std::fprintf(stderr, "baseline: %lld bytes arrived of %lld\n",
                             static_cast<long long>(result.bytes), static_cast<long long>(kSize));
                return 1;
            }
            mib_s.add(mib_per_second(result.bytes, result.seconds));
        }
        std::printf("baseline stream: %.0f MiB/s (median of %zu, min %.0f, max %.0f)\n",
                    mib_s.median(), mib_s.count(), mib_s.min(), mib_s.max());
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "baseline_bench: %s\n", failure.what());
        return 1;
    }
}
