#pragma once
// One client fetching the whole served file through the protocol client, with
// the figures a run yields.

#include <cstdint>

#include "bench/test_file.h"

namespace filesend::bench {

struct FetchResult {
    std::int64_t bytes = 0;
    double seconds = 0;           // from connect to the last chunk
    double longest_gap_ms = 0;    // longest wait between two delivered chunks
    std::int64_t bad_chunks = 0;  // chunks that differ from the file (only when verified)
};

// Connects to 127.0.0.1:port, sends BEGIN and fetches [0, size) keeping
// `depth` requests in flight. With `reference`, every chunk is compared with
// the file's bytes at its offset. Never sends END: the file stays armed for
// the next run and for the other clients.
FetchResult fetch_whole_file(std::uint16_t port, int depth, const MappedFile* reference);

// `clients` clients fetch the whole file at the same moment, each on its own
// thread; the result sums their bytes and bad chunks, over the wall time from
// the common start to the last client's end.
FetchResult fetch_concurrently(std::uint16_t port, int clients, int depth,
                               const MappedFile* reference);

}  // namespace filesend::bench
