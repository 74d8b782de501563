/*
 * Puts one transfer under load from several threads. In the first test clients request chunks
 * while the main thread cancels; each client counts its outcomes in its own tally, and two atomics
 * tell the main thread when to cancel and the clients that it has done so. The second test adds
 * progress from many threads and checks the sum. Results are read after the threads have been
 * joined.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <limits>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "tests/core/transfer_fixture.h"

namespace filesend {
namespace {

using test_support::pattern_bytes;
using Clock = std::chrono::steady_clock;

class ConcurrencyTest : public TransferFixture {};

// What one request of a client thread came to.
struct Tally {
    int correct_chunks = 0;
    int wrong_chunks = 0;
    int no_file = 0;
    // Counts chunks served to requests that began when the release was known to be complete; it
    // must stay 0.
    int chunks_after_release = 0;
    std::vector<std::string> other_failures;
};

// Clients fetch chunks at random offsets while Cancel releases the file:
// every chunk that goes out holds the file's bytes at its offset (a chunk
// taken before the release still reads the file it holds; a closed file
// would show as a short read), and a request that starts after the release
// finds no file.
TEST_F(ConcurrencyTest, ChunksAcrossAReleaseHoldTheFilesBytesAndLaterRequestsFindNoFile) {
    constexpr std::size_t kSize = 1 << 20;
    constexpr int kClients = 6;
    // Bounds the loop in case the file never goes away: a client then ends after 3000 requests.
    constexpr int kMaxRequestsPerClient = 3000;
    constexpr int kRequestsBeforeCancel = 300;
    constexpr int kNoFileAnswersToStop = 20;
    arm_pattern_file("a.bin", kSize);
    const std::string file = pattern_bytes(0, kSize);

    std::atomic<int> answered{0};
    std::atomic<bool> released{false};
    // Sized before any thread starts, so the references the clients take stay valid, and no lock
    // is needed as each writes to its own element.
    std::vector<Tally> tallies(kClients);
    std::vector<std::jthread> clients;
    for (int id = 0; id < kClients; ++id) {
        // The id is copied because the loop variable changes while the thread runs.
        clients.emplace_back([&, id] {
            Tally& tally = tallies[static_cast<std::size_t>(id)];
            // A fixed seed per client repeats its offsets from run to run, while different clients
            // get different sequences.
            std::mt19937 random(static_cast<unsigned>(id) + 1);
            std::uniform_int_distribution<std::size_t> offsets(0, kSize - 1);
            for (int i = 0; i < kMaxRequestsPerClient && tally.no_file < kNoFileAnswersToStop;
                 ++i) {
                const std::size_t offset = offsets(random);
                // Read before the request starts. If it were read afterwards, a chunk rightly
                // taken before the release could be counted as one served after it.
                const bool after_release = released.load();
                MemoryConnection connection(std::to_string(offset) + "\n");
                const Failure failure = failure_of([&] { answer(connection); });
                if (failure.kind == "NoServedFile") {
                    ++tally.no_file;
                } else if (failure.kind != "none") {
                    tally.other_failures.push_back(failure.kind + ": " + failure.text);
                } else {
                    // Near the end of the file a chunk is shorter: at offset kSize - 1 it is a
                    // single byte.
                    const std::size_t length = std::min<std::size_t>(kSize - offset, kMaxChunkSize);
                    const bool right = connection.writes().size() == 1 &&
                                       connection.writes()[0] == file.substr(offset, length);
                    ++(right ? tally.correct_chunks : tally.wrong_chunks);
                    if (after_release) ++tally.chunks_after_release;
                    answered.fetch_add(1);
                }
            }
        });
    }

    const auto deadline = Clock::now() + std::chrono::seconds(20);
    // Waits until chunks are flowing, so that the release falls among running requests. The
    // deadline keeps a stalled transfer from hanging the test; the count below then fails.
    while (answered.load() < kRequestsBeforeCancel && Clock::now() < deadline) {
        std::this_thread::yield();
    }
    transfer.cancel();
    // Set after cancel() has returned, so a client that reads true knows the release is finished.
    released.store(true);
    clients.clear();  // joins

    int correct = 0;
    for (const Tally& tally : tallies) {
        EXPECT_EQ(tally.wrong_chunks, 0);
        EXPECT_EQ(tally.chunks_after_release, 0);
        EXPECT_EQ(tally.other_failures, std::vector<std::string>{});
        // A client stops at its 20th such answer; fewer means it used up its requests first.
        EXPECT_EQ(tally.no_file, kNoFileAnswersToStop);
        correct += tally.correct_chunks;
    }
    EXPECT_GE(correct, kRequestsBeforeCancel);
    EXPECT_FALSE(transfer.armed());
    // Opening the file anew shows that the transfer no longer holds it.
    EXPECT_NO_THROW(ServedFile{dir.path("a.bin")});
}

TEST_F(ConcurrencyTest, SimultaneousAdvancesAreNeverLost) {
    constexpr int kThreads = 8;
    constexpr int kAdvancesPerThread = 5000;
    arm_pattern_file("a.bin", 1 << 20);
    {
        // The inner scope joins the threads before the position is read.
        std::vector<std::jthread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&] {
                for (int i = 0; i < kAdvancesPerThread; ++i) transfer.report_chunk_sent("0", 3);
            });
        }
    }
    // 8 * 5000 * 3 = 120000, well below the file's 1048576 bytes.
    EXPECT_EQ(shown.progress_position(), kThreads * kAdvancesPerThread * 3);
}

}  // namespace
}  // namespace filesend
