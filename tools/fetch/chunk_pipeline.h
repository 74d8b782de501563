#pragma once
// Writing and hashing beside the receiving: the receiving thread copies each
// chunk into one of a few reused buffers and hands full buffers to a thread
// of their own that writes them and feeds them to the digest, so that a
// fetch goes at the pace of the slower side instead of the sum of the three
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

namespace filesend {

class Sha256Digest;

class ChunkPipeline {
public:
    static constexpr std::size_t kBufferSize = 1024 * 1024;
    static constexpr std::size_t kBufferCount = 4;
    // Free buffers a receiving thread that had to wait waits for, so that it
    // is woken once per few buffers rather than for each.
    static constexpr std::size_t kRefill = kBufferCount / 2;

    // Writes bytes in order; throws on failure.
    using Writer = std::function<void(std::span<const char> bytes)>;
    // Runs on the writing thread before the first buffer: feeds what the
    // output already held (a resumed part) to the digest.
    using PrefixHasher = std::function<void(Sha256Digest& digest)>;

    ChunkPipeline(Writer write, Sha256Digest& digest, PrefixHasher hash_prefix = {});
    // Lets the writing thread finish what it was given, then joins it.
    ~ChunkPipeline();
    ChunkPipeline(const ChunkPipeline&) = delete;
    ChunkPipeline& operator=(const ChunkPipeline&) = delete;

    // Copies the bytes in, waiting for a free buffer when all are taken.
    // Rethrows a failure of the writing thread.
    void push(std::span<const char> bytes);
    // Hands over the last buffer and waits until the writing thread is done:
    // every byte pushed written and hashed, and the prefix hashed even when
    // nothing was pushed. Rethrows a failure of the writing thread.
    void finish();
    // Bytes written so far.
    std::int64_t written() const { return written_bytes_.load(); }

private:
    struct Buffer {
        std::vector<char> bytes;
        std::size_t used = 0;  // set when handed over
    };
    using Lock = std::unique_lock<std::mutex>;

    void hand_over(Lock& lock);
    std::size_t free_buffers() const { return kBufferCount - (handed_over_ - done_); }
    void run();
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
