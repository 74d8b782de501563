/*
 * Passes received bytes through a ring of reused buffers to one writing thread. push fills the
 * buffer at handed_over_ modulo the count, hand_over publishes it, and write_and_hash takes the
 * buffers in the same order, writing before hashing. The two counters, both guarded by mutex_,
 * tell which thread owns a buffer. A failure in the writing thread is kept in failure_ and
 * rethrown by push or finish; the digest may be read once finish has returned.
 */
#include "tools/fetch/chunk_pipeline.h"

#include <signal.h>

#include <algorithm>
#include <cstring>
#include <utility>

#include "tools/fetch/sha256_digest.h"

namespace filesend {
namespace {

// Threads started while it lives never take the process's signals, so that
// the handler always runs on the receiving thread (see interrupt_watch.h).
class SignalsBlocked {
public:
    SignalsBlocked() {
        sigset_t all;
        sigfillset(&all);
        ::pthread_sigmask(SIG_BLOCK, &all, &previous_);
    }
    ~SignalsBlocked() { ::pthread_sigmask(SIG_SETMASK, &previous_, nullptr); }
    SignalsBlocked(const SignalsBlocked&) = delete;
    SignalsBlocked& operator=(const SignalsBlocked&) = delete;

private:
    sigset_t previous_;
};

}  // namespace

ChunkPipeline::ChunkPipeline(Writer write, Sha256Digest& digest, PrefixHasher hash_prefix)
    : write_(std::move(write)), digest_(digest), hash_prefix_(std::move(hash_prefix)) {
    buffers_.resize(kBufferCount);
    for (Buffer& buffer : buffers_) buffer.bytes.resize(kBufferSize);
    // A new thread inherits the mask of its creator, so blocking around the start is enough;
    // leaving the constructor restores the receiving thread's own mask.
    const SignalsBlocked blocked;
    writer_ = std::jthread([this] { run(); });
}

// Bytes in a partly filled buffer are not handed over here; only finish does that.
ChunkPipeline::~ChunkPipeline() {
    {
        const Lock lock(mutex_);
        closing_ = true;
    }
    work_.notify_one();
}

void ChunkPipeline::push(std::span<const char> bytes) {
    Lock lock(mutex_);
    while (!bytes.empty()) {
        // The buffer being filled must be one the writing thread is done with.
        if (free_buffers() == 0) {
            // With all 4 buffers taken it sleeps until 2 are free; a failure also ends the wait,
            // as the writing thread then frees no more.
            receiver_.wait(lock, [this] { return failure_ || free_buffers() >= kRefill; });
        }
        if (failure_) std::rethrow_exception(failure_);
        Buffer& buffer = buffers_[handed_over_ % kBufferCount];
        // The writing thread never touches the buffer being filled, so the
        // copy runs unlocked.
        lock.unlock();
        const std::size_t n = std::min(bytes.size(), kBufferSize - fill_used_);
        std::memcpy(buffer.bytes.data() + fill_used_, bytes.data(), n);
        fill_used_ += n;
        bytes = bytes.subspan(n);
        lock.lock();
        if (fill_used_ == kBufferSize) hand_over(lock);
    }
}

void ChunkPipeline::hand_over(Lock& lock) {
    buffers_[handed_over_ % kBufferCount].used = std::exchange(fill_used_, 0);
    ++handed_over_;
    lock.unlock();
    work_.notify_one();
    lock.lock();
}

void ChunkPipeline::finish() {
    Lock lock(mutex_);
    if (fill_used_ > 0) hand_over(lock);
    closing_ = true;
    work_.notify_one();
    receiver_.wait(lock, [this] { return writer_done_; });
    if (failure_) std::rethrow_exception(failure_);
}

void ChunkPipeline::run() {
    Lock lock(mutex_);
    try {
        write_and_hash(lock);
    } catch (const std::exception&) {
        // The writer or the digest may have thrown while the lock was released; failure_ and
        // writer_done_ must be set under it.
        if (!lock.owns_lock()) lock.lock();
        failure_ = std::current_exception();
    }
    writer_done_ = true;
    receiver_.notify_one();
}

void ChunkPipeline::write_and_hash(Lock& lock) {
    if (hash_prefix_) {
        lock.unlock();
        hash_prefix_(digest_);
        lock.lock();
    }
    for (;;) {
        work_.wait(lock, [this] { return done_ < handed_over_ || closing_; });
        if (done_ == handed_over_) return;  // closing, and everything is done
        const Buffer& buffer = buffers_[done_ % kBufferCount];
        const std::span<const char> bytes(buffer.bytes.data(), buffer.used);
        lock.unlock();
        write_(bytes);
        written_bytes_ += static_cast<std::int64_t>(bytes.size());
        digest_.update(bytes);
        lock.lock();
        // Counted only after hashing, because this gives the buffer back to push for overwriting.
        ++done_;
        receiver_.notify_one();
    }
}

}  // namespace filesend
