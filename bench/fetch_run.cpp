/*
 * Times downloads of the served file, by one client or by several at once. fetch_whole_file() does
 * a single download and measures it as chunks arrive; fetch_concurrently() runs it on one thread
 * per client and merges the results after all threads have ended.
 */
#include "bench/fetch_run.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <latch>
#include <thread>
#include <vector>

#include "bench/stats.h"
#include "client/fetch_client.h"

namespace filesend::bench {
namespace {

// A stalled server fails the run instead of hanging the benchmark.
constexpr std::chrono::milliseconds kReceiveTimeout{10000};

}  // namespace

FetchResult fetch_whole_file(std::uint16_t port, int depth, const MappedFile* reference) {
    FetchResult result;
    Stopwatch clock;
    FetchClient client("127.0.0.1", port);
    client.set_receive_timeout(kReceiveTimeout);
    const FileHeader header = client.begin();
    // Starts after the header has arrived, so the first gap is the wait for the first chunk,
    // without the connect.
    auto last_chunk = std::chrono::steady_clock::now();
    client.fetch(0, header.size, depth, [&](std::int64_t offset, std::span<const char> bytes) {
        const auto now = std::chrono::steady_clock::now();
        const double gap_ms = std::chrono::duration<double, std::milli>(now - last_chunk).count();
        result.longest_gap_ms = std::max(result.longest_gap_ms, gap_ms);
        last_chunk = now;
        result.bytes += static_cast<std::int64_t>(bytes.size());
        if (reference != nullptr && !reference->matches(offset, bytes)) ++result.bad_chunks;
    });
    result.seconds = clock.seconds();
    return result;
}

FetchResult fetch_concurrently(std::uint16_t port, int clients, int depth,
                               const MappedFile* reference) {
    std::vector<FetchResult> results(static_cast<std::size_t>(clients));
    std::vector<std::exception_ptr> failures(results.size());
    // One more than the clients: this thread arrives too, so nobody starts before all threads
    // exist.
    std::latch start(clients + 1);
    Stopwatch clock;
    {
        std::vector<std::jthread> threads;
        for (std::size_t i = 0; i < results.size(); ++i) {
            threads.emplace_back([&, i] {
                start.arrive_and_wait();
                try {
                    // Each thread writes only its own slot, so no lock is needed.
                    results[i] = fetch_whole_file(port, depth, reference);
                } catch (const std::exception&) {
                    // An exception leaving a thread's function would end the process, so it is
                    // kept for the caller.
                    failures[i] = std::current_exception();
                }
            });
        }
        // Restarted just before the release, which leaves thread creation out of the time.
        clock = Stopwatch();
        start.arrive_and_wait();
    }
    FetchResult total;
    // The jthreads joined at the end of the block above, so this covers the slowest client.
    total.seconds = clock.seconds();
    for (std::size_t i = 0; i < results.size(); ++i) {
        if (failures[i]) std::rethrow_exception(failures[i]);
        total.bytes += results[i].bytes;
        total.bad_chunks += results[i].bad_chunks;
        total.longest_gap_ms = std::max(total.longest_gap_ms, results[i].longest_gap_ms);
    }
    return total;
}

}  // namespace filesend::bench
