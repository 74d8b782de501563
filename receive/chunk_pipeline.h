#pragma once
// Writing and hashing beside the receiving: the client receives straight into
// one of a few reused buffers (no copy on the way) and full buffers go to a
// thread of their own that writes them and feeds them to the digest, so that
// a fetch goes at the pace of the slower side instead of the sum of the three
// steps. The buffers bound both the memory and how far the receiving may run
// ahead. One thread for both writing and hashing: on two cores shared with
// the server a third busy thread only adds wake-ups, and the digest reads
// each buffer while the write has it in the cache.

#include <atomic>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <span>
#include <thread>
#include <vector>

#include "client/chunk_sink.h"
#include "client/fetch_client.h"

namespace filesend {

class Sha256Digest;

class ChunkPipeline final : public ChunkSink {
public:
    static constexpr std::size_t kBufferSize = 1024 * 1024;
    // Whole chunks fill a buffer exactly, so that a chunk never has to be
    // moved to the next one.
    static_assert(kBufferSize % static_cast<std::size_t>(FetchClient::kChunkSize) == 0);
    static constexpr std::size_t kBufferCount = 4;
    // Free buffers a receiving thread that had to wait waits for, so that it
    // is woken once per few buffers rather than for each.
    static constexpr std::size_t kRefill = kBufferCount / 2;

    // Writes bytes in order; throws on failure (FetchWriteCutShort when the
    // output took some of them).
    using Writer = std::function<void(std::span<const char> bytes)>;
    // Runs on the writing thread before the first buffer: feeds what the
    // output already held (a resumed part) to the digest.
    using PrefixHasher = std::function<void(Sha256Digest& digest)>;

    ChunkPipeline(Writer write, Sha256Digest& digest, PrefixHasher hash_prefix = {});
    // Lets the writing thread finish what it was given, then joins it.
    ~ChunkPipeline() override;
    ChunkPipeline(const ChunkPipeline&) = delete;
    ChunkPipeline& operator=(const ChunkPipeline&) = delete;

    // The free part of the buffer being filled (a free one when it is full),
    // waiting for one when all are taken. Rethrows a failure of the writing
    // thread.
    std::span<char> receive_space(std::size_t pending) override;
    // The first `count` bytes of the last receive_space() are the next bytes
    // to write; a full buffer goes to the writing thread.
    void take(std::size_t count) override;
    // Copies the bytes in through receive_space() and take().
    void push(std::span<const char> bytes);
    // Hands over the last buffer and waits until the writing thread is done:
    // every byte pushed written and hashed, and the prefix hashed even when
    // nothing was pushed. Rethrows a failure of the writing thread.
    void finish();
    // Bytes written so far: the output's own count of a write that failed
    // part way.
    std::int64_t written() const { return written_bytes_.load(); }

private:
    struct Buffer {
        std::vector<char> bytes;
        std::size_t used = 0;  // set when handed over
    };
    using Lock = std::unique_lock<std::mutex>;

    void hand_over(Lock& lock);
    // Waits until the buffer to fill is one the writing thread is done with.
    void wait_for_fill_buffer(Lock& lock);
    Buffer& fill_buffer() { return buffers_[handed_over_ % kBufferCount]; }
    std::size_t free_buffers() const { return kBufferCount - (handed_over_ - done_); }
    void run();
    void write_counted(std::span<const char> bytes);
    void write_and_hash(Lock& lock);

    Writer write_;
    Sha256Digest& digest_;
    PrefixHasher hash_prefix_;
    std::vector<Buffer> buffers_;

    std::mutex mutex_;
    std::condition_variable work_;      // the writing thread waits here for buffers
    std::condition_variable receiver_;  // the receiving thread, for free buffers or the end
    std::size_t handed_over_ = 0;       // buffers handed over (the one being filled is next)
    std::size_t done_ = 0;              // buffers written and hashed
    std::size_t fill_used_ = 0;         // bytes in the buffer being filled (receiving thread's own)
    bool closing_ = false;
    bool writer_done_ = false;  // the writing thread touches the digest no more
    std::exception_ptr failure_;
    std::atomic<std::int64_t> written_bytes_{0};

    // Last, so that it stops before anything it uses goes.
    std::jthread writer_;
};

}  // namespace filesend
