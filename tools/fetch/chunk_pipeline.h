#pragma once
// Writing and hashing beside the receiving: the receiving thread copies each
// chunk into one of a few reused buffers and hands full buffers to a writer
// thread and a hashing thread, so that a fetch goes at the pace of its
// slowest stage instead of the sum of the three. The buffers bound both the
// memory and how far the receiving may run ahead.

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
    static constexpr std::size_t kBufferSize = 256 * 1024;
    static constexpr std::size_t kBufferCount = 8;
    // Free buffers a receiving thread that had to wait waits for.
    static constexpr std::size_t kRefill = kBufferCount / 2;

    // Writes bytes in order; throws on failure.
    using Writer = std::function<void(std::span<const char> bytes)>;
    // Runs on the hashing thread before the first buffer: feeds what the
    // output already held (a resumed part) to the digest.
    using PrefixHasher = std::function<void(Sha256Digest& digest)>;

    ChunkPipeline(Writer write, Sha256Digest& digest, PrefixHasher hash_prefix = {});
    // Lets the stages finish what they were given, then joins them.
    ~ChunkPipeline();
    ChunkPipeline(const ChunkPipeline&) = delete;
    ChunkPipeline& operator=(const ChunkPipeline&) = delete;

    // Copies the bytes in, waiting for a free buffer when all are taken.
    // Rethrows the failure of a stage.
    void push(std::span<const char> bytes);
    // Hands over the last buffer and waits until every byte pushed is
    // written and hashed. Rethrows the failure of a stage. Call once.
    void finish();
    // Bytes the writer has written so far.
    std::int64_t written() const;

private:
    struct Buffer {
        std::vector<char> bytes;
        std::size_t used = 0;  // set when handed over
    };
    using Lock = std::unique_lock<std::mutex>;

    using PrefixStep = std::function<void()>;
    using Step = std::function<void(std::span<const char> bytes)>;

    void hand_over(Lock& lock);
    std::size_t free_buffers() const;
    // One stage's thread: `first` once, then `step` on every buffer in
    // order, counting them in `done`; a failure stops the stage and is
    // kept for the receiving thread.
    void run_stage(std::size_t& done, const PrefixStep& first, const Step& step);
    // Waits for buffer number `index` to be handed over; false once
    // finished with nothing more to take.
    bool wait_for_buffer(Lock& lock, std::size_t index);
    void record_failure();
    void rethrow_failure();

    Writer write_;
    Sha256Digest& digest_;
    PrefixHasher hash_prefix_;
    std::vector<Buffer> buffers_;

    mutable std::mutex mutex_;
    std::condition_variable stage_work_;     // the stages wait here for buffers
    std::condition_variable receiver_wait_;  // the receiving thread, for free buffers or the end
    std::size_t filling_ = 0;    // buffers handed over so far (the one being filled is next)
    std::size_t fill_used_ = 0;  // bytes in the buffer being filled (the receiving thread's own)
    std::size_t written_buffers_ = 0;
    std::size_t hashed_buffers_ = 0;
    std::atomic<std::int64_t> written_bytes_{0};
    bool closing_ = false;
    std::exception_ptr failure_;

    // Last, so that they stop before anything they use goes.
    std::jthread writer_;
    std::jthread hasher_;
};

}  // namespace filesend
