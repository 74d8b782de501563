// What the check of a continued part costs, as a share of the time the
// part's bytes took to arrive.
//
//   resume_check_bench [--size MIB] [--runs R] [--rate BITS --rtt TIME]
//
// The real service in this process serves a file of MIB mebibytes (default
// 64), straight or, with --rate and --rtt, through a relay that makes the
// link that slow and distant ("100M", "80ms"). A part holding the whole
// file lies in a private folder. Each run times a fetch of the whole file
// (the part's transfer, as a receive makes it: the depth follows the link,
// nothing written) and then the check of the part at each sample density,
// on one connection. It prints, for each density, the bytes compared as a
// share of the part, and the median time of the check as a share of the
// median transfer time.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "bench/bench_main.h"
#include "bench/in_process_service.h"
#include "bench/link_relay.h"
#include "bench/stats.h"
#include "bench/test_file.h"
#include "client/fetch_client.h"
#include "receive/output_folder.h"
#include "receive/part_file.h"
#include "receive/part_record.h"
#include "receive/resume_check.h"
#include "receive/temporary_names.h"
#include "tests/support/temp_dir.h"

namespace filesend::bench {
namespace {

using Clock = std::chrono::steady_clock;
using test_support::TempDir;

// The densities compared: the divisors of the part the samples make up.
constexpr std::int64_t kDivisors[] = {100, 50, 20, 10};

struct Options {
    std::int64_t size = 64 << 20;
    int runs = 5;
    std::optional<LinkSettings> link;
};

std::optional<Options> parse_options(int argc, char** argv) {
    Options options;
    LinkSettings link;
    bool rate = false;
    bool rtt = false;
    try {
        for (int i = 1; i < argc; ++i) {
            const std::string_view arg = argv[i];
            if (i + 1 >= argc) return std::nullopt;
            const std::string_view value = argv[++i];
            if (arg == "--size") {
                options.size = std::stoll(std::string(value)) << 20;
            } else if (arg == "--runs") {
                options.runs = std::stoi(std::string(value));
            } else if (arg == "--rate") {
                link.bits_per_second = parse_rate(value);
                rate = true;
            } else if (arg == "--rtt") {
                link.round_trip = parse_duration(value);
                rtt = true;
            } else {
                return std::nullopt;
            }
        }
    } catch (const std::exception&) {
        return std::nullopt;
    }
    if (rate != rtt || options.size <= 0 || options.runs <= 0) return std::nullopt;
    if (rate) options.link = link;
    return options;
}

double seconds_since(Clock::time_point from) {
    return std::chrono::duration<double>(Clock::now() - from).count();
}

// The part's transfer: the whole file, as a receive fetches it.
double transfer_seconds(FetchClient& client, std::int64_t size) {
    const auto start = Clock::now();
    std::int64_t received = 0;
    client.fetch(0, size, std::nullopt, [&](std::int64_t, std::span<const char> bytes) {
        received += static_cast<std::int64_t>(bytes.size());
    });
    if (received != size) throw std::runtime_error("the transfer ended short");
    return seconds_since(start);
}

double check_seconds(FetchClient& client, const PartFile& part,
                     const std::vector<ByteRange>& ranges) {
    const auto start = Clock::now();
    check_part_ranges(client, part, ranges, std::nullopt);
    return seconds_since(start);
}

std::int64_t bytes_in(const std::vector<ByteRange>& ranges) {
    std::int64_t bytes = 0;
    for (const ByteRange& range : ranges) bytes += range.to - range.from;
    return bytes;
}

int run(const Options& options) {
    const TempDir temp;
    const std::filesystem::path file = temp.path() / "served.bin";
    make_test_file(file, options.size);
    // The part holds the whole file, as a copy beside a record of its size.
    const std::filesystem::path folder = temp.path() / "received";
    std::filesystem::create_directory(folder);
    const OutputFolder output(folder);
    const TemporaryNames names = temporary_names("served.bin", output.name_max());
    std::filesystem::copy_file(file, output.path_of(names.part));
    std::FILE* record = std::fopen(output.path_of(names.record).c_str(), "wx");
    if (record == nullptr) throw std::runtime_error("cannot write the record");
    std::fputs(part_record_text({.size = options.size}).c_str(), record);
    std::fclose(record);
    const PartFile part(output, names, {.size = options.size}, true);
    warm_page_cache(output.path_of(names.part));

    InProcessService service(file);
    std::optional<LinkRelay> relay;
    if (options.link) relay.emplace(0, service.port(), *options.link);
    const std::uint16_t port = relay ? relay->port() : service.port();

    Samples transfers;
    std::vector<Samples> checks(std::size(kDivisors));
    for (int r = 0; r < options.runs; ++r) {
        FetchClient client("127.0.0.1", port);
        (void)client.begin();
        transfers.add(transfer_seconds(client, options.size));
        for (std::size_t d = 0; d < std::size(kDivisors); ++d) {
            checks[d].add(
                check_seconds(client, part, resume_check_ranges(options.size, kDivisors[d])));
        }
    }
    const double transfer = transfers.median();
    std::printf("part %lld MiB, %s, %d runs: transfer %.3f s (median)\n",
                static_cast<long long>(options.size >> 20),
                options.link ? "through the relay" : "loopback", options.runs, transfer);
    std::printf("%8s %8s %10s %12s %12s\n", "divisor", "ranges", "bytes %", "check s",
                "time share %");
    for (std::size_t d = 0; d < std::size(kDivisors); ++d) {
        const auto ranges = resume_check_ranges(options.size, kDivisors[d]);
        const double check = checks[d].median();
        std::printf(
            "%8lld %8zu %10.2f %12.4f %12.2f%s\n", static_cast<long long>(kDivisors[d]),
            ranges.size(),
            100.0 * static_cast<double>(bytes_in(ranges)) / static_cast<double>(options.size),
            check, 100.0 * check / transfer,
            kDivisors[d] == kResumeCheckShareDivisor ? "  (used)" : "");
    }
    return 0;
}

}  // namespace
}  // namespace filesend::bench

int main(int argc, char** argv) {
    using namespace filesend::bench;
    return bench_main("resume_check_bench", "[--size MIB] [--runs R] [--rate BITS --rtt TIME]",
                      parse_options(argc, argv), run);
}
