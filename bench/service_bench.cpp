// The service's figures, each against a baseline taken in the same run:
// loopback stream, sequential and pipelined fetch, eight clients at once,
// and the cost of idle connections. Every throughput is the median of
// several runs after a warm-up, on files already in the page cache.
//
//   service_bench [--runs N] [idle] [stream] [many]
//
// N >= 5 (default 7); the names pick figures (default: all): idle is 5,
// stream is 1 to 3, many is 4.

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <set>
#include <string>
#include <thread>

#include "bench/baseline_stream.h"
#include "bench/bench_main.h"
#include "bench/fetch_run.h"
#include "bench/in_process_service.h"
#include "bench/proc_status.h"
#include "bench/stats.h"
#include "bench/test_file.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace filesend::bench {
namespace {

using test_support::ChildInput;
using test_support::ChildProcess;
using test_support::TempDir;
using test_support::wait_until;

// The LL suffix makes the shift a 64-bit one: 256 * 1,048,576 = 268,435,456 bytes. Every stream
// and fetch of figures 1 to 3 must return exactly this count.
constexpr std::int64_t kStreamFileSize = 256LL << 20;
// The heading of figure 4 spells out "64 MiB" as plain text, so a new size here needs a new
// heading there.
constexpr std::int64_t kManyClientsFileSize = 64LL << 20;
// The labels "(16)" and "depth 16" in the output are literal text and have to follow this value.
constexpr int kPipelineDepth = 16;
constexpr int kManyClients = 8;
// Divisor of the per-connection figures, and the count the helper process has to announce in its
// ready line.
constexpr int kIdleClients = 1000;

const char* verdict(bool met) { return met ? "met" : "MISSED"; }

// Throws instead of returning a status, so a short, overlong or corrupted transfer ends the whole
// run and never becomes a sample. A fetch made without a reference leaves bad_chunks at its
// default, and then the byte count alone decides.
void require_whole(const char* what, std::int64_t bytes, std::int64_t expected,
                   std::int64_t bad_chunks = 0) {
    if (bytes != expected || bad_chunks != 0) {
        throw std::runtime_error(std::string(what) + ": " + std::to_string(bytes) + " of " +
                                 std::to_string(expected) + " bytes, " +
                                 std::to_string(bad_chunks) + " chunks differ from the file");
    }
}

// One throughput figure over several runs: MiB/s, and the CPU time of the
// whole process (client and service together) per GiB and over the wall
// time. The CPU figures barely move with the machine's load and show how much
// of the machine a run leaves idle.
struct Throughput {
    Samples mib_s;
    Samples cpu_s_per_gib;
    Samples cores_busy;

    // Feeds one run into all three series so that they stay the same length, and hands the rate
    // back so that the caller can divide it by another rate of the same run. For example 256 MiB
    // in 0.5 s with 0.75 s of CPU time adds 512 MiB/s, 3 s/GiB and 1.5 cores busy, and returns
    // 512.
    double add(std::int64_t bytes, double seconds, double cpu_seconds) {
        const double rate = mib_per_second(bytes, seconds);
        mib_s.add(rate);
        cpu_s_per_gib.add(cpu_seconds_per_gib(bytes, cpu_seconds));
        cores_busy.add(cpu_seconds / seconds);
        return rate;
    }
};

// Each column takes its own median, so the rate and the CPU figures on one line may stem from
// different runs. Throws through Samples when no run was added.
void print_throughput(const char* label, const Throughput& figure) {
    std::printf("%-29s %7.0f MiB/s  (min %.0f, max %.0f)  CPU %.2f s/GiB, cores busy %.2f\n", label,
                figure.mib_s.median(), figure.mib_s.min(), figure.mib_s.max(),
                figure.cpu_s_per_gib.median(), figure.cores_busy.median());
}

// Figures 1 to 3, run in turns so that each ratio pairs runs made at the
// same moment of a noisy machine.
void stream_and_fetch(const std::filesystem::path& file, int runs) {
    // Used for the warm-up fetches below; the timed ones pass nullptr instead, so that no
    // comparison with the file enters their figures.
    const MappedFile reference(file);
    InProcessService service(file);
    const std::uint16_t port = service.port();

    // Warm-up, every byte checked once.
    require_whole("baseline warm-up", stream_file_over_loopback(file).bytes, kStreamFileSize);
    // Both depths are warmed, since each has its own timed series below.
    for (int depth : {1, kPipelineDepth}) {
        const FetchResult warm = fetch_whole_file(port, depth, &reference);
        require_whole("fetch warm-up", warm.bytes, kStreamFileSize, warm.bad_chunks);
    }

    Throughput baseline, sequential, pipelined;
    Samples sequential_ratio, pipelined_ratio, gaps, sender_cpu;
    for (int run = 0; run < runs; ++run) {
        // The CPU clock counts the whole process, so each stopwatch starts right before its
        // transfer and is read right after it. Reading it later would charge the following
        // transfer to this one.
        CpuStopwatch stream_cpu;
        const StreamResult stream = stream_file_over_loopback(file);
        const double stream_cpu_seconds = stream_cpu.seconds();
        CpuStopwatch one_cpu;
        const FetchResult one = fetch_whole_file(port, 1, nullptr);
        const double one_cpu_seconds = one_cpu.seconds();
        CpuStopwatch many_cpu;
        const FetchResult many = fetch_whole_file(port, kPipelineDepth, nullptr);
        const double many_cpu_seconds = many_cpu.seconds();
        // The checks wait until all three transfers are done, which keeps the transfers next to
        // each other in time, and come before the first add, so that a bad run leaves no sample
        // behind.
        require_whole("baseline", stream.bytes, kStreamFileSize);
        require_whole("sequential fetch", one.bytes, kStreamFileSize);
        require_whole("pipelined fetch", many.bytes, kStreamFileSize);

        const double stream_rate = baseline.add(stream.bytes, stream.seconds, stream_cpu_seconds);
        // A ratio is formed in each run and the median is taken over the ratios, not over the
        // rates first. If the machine halves its speed between runs, 1200 against 4000 and then
        // 600 against 2000 both give 0.30.
        sequential_ratio.add(sequential.add(one.bytes, one.seconds, one_cpu_seconds) / stream_rate);
        pipelined_ratio.add(pipelined.add(many.bytes, many.seconds, many_cpu_seconds) /
                            stream_rate);
        gaps.add(many.longest_gap_ms);
        // The sending thread's own CPU time, as opposed to the whole-process time that went into
        // the baseline above.
        sender_cpu.add(cpu_seconds_per_gib(stream.bytes, stream.sender_cpu_seconds));
    }
    print_throughput("1. baseline stream:", baseline);
    std::printf("   its sending thread alone: CPU %.2f s/GiB\n", sender_cpu.median());
    print_throughput("2. sequential fetch (1):", sequential);
    // The verdict uses the unrounded median: 0.247 prints as 0.25 and is still MISSED.
    std::printf("   ratio to the baseline %.2f  target >= 0.25 %s\n", sequential_ratio.median(),
                verdict(sequential_ratio.median() >= 0.25));
    print_throughput("3. pipelined fetch (16):", pipelined);
    std::printf("   ratio to the baseline %.2f  target >= 1.5 %s\n", pipelined_ratio.median(),
                verdict(pipelined_ratio.median() >= 1.5));
    // The gap is judged by its worst run, unlike the ratios: medians of 4 ms with a single run at
    // 11 ms miss the target.
    std::printf(
        "   longest gap between two chunks: %.2f ms median, %.2f ms worst run"
        "  target <= 10 ms in every run %s\n",
        gaps.median(), gaps.max(), verdict(gaps.max() <= 10.0));
}

// Figure 4: eight clients at once against one sequential client, every byte
// of every client compared with the file.
void many_clients(const std::filesystem::path& file, int runs) {
    // Here the timed fetches get the reference too. Single and concurrent runs both carry the cost
    // of comparing, so it does not tilt the ratio to one side.
    const MappedFile reference(file);
    InProcessService service(file);
    const std::uint16_t port = service.port();
    // 8 * 64 MiB = 512 MiB. The result of a concurrent fetch is checked against this sum, so its
    // byte count has to cover all clients together.
    const std::int64_t all_bytes = kManyClientsFileSize * kManyClients;

    // Warm-up with one client and with eight; neither enters the samples.
    fetch_whole_file(port, 1, &reference);
    fetch_concurrently(port, kManyClients, kPipelineDepth, &reference);

    Throughput single, together_1, together_16;
    Samples ratio_1, ratio_16;
    for (int run = 0; run < runs; ++run) {
        CpuStopwatch one_cpu;
        const FetchResult one = fetch_whole_file(port, 1, &reference);
        const double one_cpu_seconds = one_cpu.seconds();
        CpuStopwatch depth_1_cpu;
        const FetchResult depth_1 = fetch_concurrently(port, kManyClients, 1, &reference);
        const double depth_1_cpu_seconds = depth_1_cpu.seconds();
        CpuStopwatch depth_16_cpu;
        const FetchResult depth_16 =
            fetch_concurrently(port, kManyClients, kPipelineDepth, &reference);
        const double depth_16_cpu_seconds = depth_16_cpu.seconds();
        require_whole("one sequential client", one.bytes, kManyClientsFileSize, one.bad_chunks);
        require_whole("8 sequential clients", depth_1.bytes, all_bytes, depth_1.bad_chunks);
        require_whole("8 pipelined clients", depth_16.bytes, all_bytes, depth_16.bad_chunks);

        const double one_rate = single.add(one.bytes, one.seconds, one_cpu_seconds);
        // Compares the combined rate of all clients with the rate of one, not client with client.
        // 512 MiB in 0.2 s is 2560 MiB/s; against a single client's 64 MiB in 0.125 s, or 512
        // MiB/s, that is a ratio of 5.
        ratio_1.add(together_1.add(depth_1.bytes, depth_1.seconds, depth_1_cpu_seconds) / one_rate);
        ratio_16.add(together_16.add(depth_16.bytes, depth_16.seconds, depth_16_cpu_seconds) /
                     one_rate);
    }
    std::printf("4. (64 MiB file, every byte of every client verified)\n");
    print_throughput("   one sequential client:", single);
    print_throughput("   8 clients, depth 1:", together_1);
    std::printf("   ratio to one sequential client %.2f\n", ratio_1.median());
    print_throughput("   8 clients, depth 16:", together_16);
    // Of the two ratios only the one at depth 16 has a target; the one at depth 1 is printed for
    // comparison.
    std::printf("   ratio to one sequential client %.2f  target >= 5 %s\n", ratio_16.median(),
                verdict(ratio_16.median() >= 5.0));
}

// Figure 5: what each idle connection costs the service's process. The
// clients live in another process so that their buffers stay out of it.
void idle_connections(const std::filesystem::path& file) {
    // Started before the first readings, so that the memory and threads the service needs without
    // clients are not charged to the connections.
    InProcessService service(file);
    const std::int64_t rss_before = resident_kib();
    const std::int64_t threads_before = thread_count();
    // The input is a pipe that stays open during the measurement; closing it further down is the
    // signal for the clients to leave.
    ChildProcess clients(
        FILESEND_BENCH_PEER_PATH,
        {"idle-clients", std::to_string(service.port()), std::to_string(kIdleClients)},
        file.parent_path(), file.parent_path(), ChildInput::pipe);
    // If no line arrives within 60 seconds, the text "no line" takes its place, fails the
    // comparison and shows up in the exception.
    const std::string ready = clients.read_line(std::chrono::seconds(60)).value_or("no line");
    if (ready != "ready " + std::to_string(kIdleClients)) {
        throw std::runtime_error("idle clients: " + ready);
    }
    // The ready line tells only the clients' side. The service's own count may lag behind it, and
    // a reading taken too early would miss the cost of the connections still being set up.
    if (!wait_until(
            [&] { return service.connection_count() >= static_cast<std::size_t>(kIdleClients); },
            std::chrono::seconds(10))) {
        throw std::runtime_error("the service did not hold every idle client");
    }
    const std::int64_t rss_after = resident_kib();
    const std::int64_t threads_after = thread_count();
    // Growth spread over all clients: from 10,000 to 30,000 KiB is 20,000 / 1000 = 20 KiB each.
    // The target of 64 KiB thus allows a growth of 64,000 KiB.
    const double rss_per_connection = static_cast<double>(rss_after - rss_before) / kIdleClients;
    std::printf(
        "5. %d idle connections:    RSS %lld -> %lld KiB, %.1f KiB per connection  "
        "target <= 64 KiB %s;  threads %lld -> %lld, %.2f per connection\n",
        kIdleClients, static_cast<long long>(rss_before), static_cast<long long>(rss_after),
        rss_per_connection, verdict(rss_per_connection <= 64.0),
        static_cast<long long>(threads_before), static_cast<long long>(threads_after),
        static_cast<double>(threads_after - threads_before) / kIdleClients);
    clients.close_input();  // they close their connections and exit
    // The figure is already printed by now, but a nonzero exit code still turns the run into a
    // failure.
    if (clients.wait_for_exit(std::chrono::seconds(60)) != 0) {
        throw std::runtime_error("the idle clients failed");
    }
}

struct Options {
    int runs = 7;
    std::set<std::string> figures;
    // An empty set stands for every figure, so naming one figure switches the others off.
    bool wants(const std::string& name) const { return figures.empty() || figures.count(name); }
};

int run(const Options& options) {
    // The limit is raised before any service or helper process starts: the idle connections need a
    // descriptor each on both sides, and a child inherits the limit in force when it is created.
    std::printf("host: %s; descriptor limit %lld\n", host_summary().c_str(),
                static_cast<long long>(raise_open_file_limit()));
    TempDir dir;
    const auto stream_file = dir.path() / "stream.bin";
    const auto many_file = dir.path() / "many.bin";
    // Made whatever the options say, because the idle and the many figures both serve it. The
    // larger stream file is written only when its figures are wanted.
    make_test_file(many_file, kManyClientsFileSize);
    // First, while this process has touched little memory that a new
    // connection could silently reuse.
    if (options.wants("idle")) idle_connections(many_file);
    if (options.wants("stream")) {
        make_test_file(stream_file, kStreamFileSize);
        stream_and_fetch(stream_file, options.runs);
    }
    if (options.wants("many")) many_clients(many_file, options.runs);
    // Printed a second time so that a change in the host's state during the run can be seen next
    // to the figures.
    std::printf("host afterwards: %s\n", host_summary().c_str());
    return 0;
}

// Yields nothing for an unknown word and for a "--runs" without a value after it, which falls
// through to the last branch. Figure names may come in any order and repeat, as the set merges
// them.
std::optional<Options> parse_options(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--runs" && i + 1 < argc) {
            options.runs = std::atoi(argv[++i]);
        } else if (argument == "idle" || argument == "stream" || argument == "many") {
            options.figures.insert(argument);
        } else {
            return std::nullopt;
        }
    }
    // Also catches a count that is not a number, since atoi turns "abc" into 0.
    if (options.runs < 5) return std::nullopt;
    return options;
}

}  // namespace
}  // namespace filesend::bench

int main(int argc, char** argv) {
    using namespace filesend::bench;
    return bench_main("service_bench", "[--runs N (>= 5)] [idle] [stream] [many]",
                      parse_options(argc, argv),
                      [](const Options& options) { return run(options); });
}
