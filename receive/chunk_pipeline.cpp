#include "receive/chunk_pipeline.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "client/fetch_error.h"
#include "receive/sha256_digest.h"

namespace filesend {

ChunkPipeline::ChunkPipeline(Writer write, Sha256Digest& digest, PrefixHasher hash_prefix)
    : write_(std::move(write)), digest_(digest), hash_prefix_(std::move(hash_prefix)) {
    buffers_.resize(kBufferCount);
    for (Buffer& buffer : buffers_) buffer.bytes.resize(kBufferSize);
    writer_ = std::jthread([this] { run(); });
}

ChunkPipeline::~ChunkPipeline() {
    {
        const Lock lock(mutex_);
        closing_ = true;
    }
    work_.notify_one();
}

void ChunkPipeline::wait_for_fill_buffer(Lock& lock) {
    if (free_buffers() == 0) {
        receiver_.wait(lock, [this] { return failure_ || free_buffers() >= kRefill; });
    }
    if (failure_) std::rethrow_exception(failure_);
}

std::span<char> ChunkPipeline::receive_space(std::size_t pending) {
    Lock lock(mutex_);
    if (kBufferSize - fill_used_ >= static_cast<std::size_t>(FetchClient::kChunkSize)) {
        wait_for_fill_buffer(lock);
        return std::span<char>(fill_buffer().bytes).subspan(fill_used_);
    }
    // Less than a chunk is left: what was taken goes, and the pending bytes
    // move to the front of the next buffer. The writing thread reads only
    // the taken part of the one handed over.
    const char* pending_bytes = fill_buffer().bytes.data() + fill_used_;
    hand_over(lock);
    wait_for_fill_buffer(lock);
    Buffer& next = fill_buffer();
    lock.unlock();
    std::memcpy(next.bytes.data(), pending_bytes, pending);
    return next.bytes;
}

// The writing thread never touches the buffer being filled, so the bytes
// arrive and are counted there unlocked.
void ChunkPipeline::take(std::size_t count) {
    fill_used_ += count;
    if (fill_used_ < kBufferSize) return;
    Lock lock(mutex_);
    hand_over(lock);
}

void ChunkPipeline::push(std::span<const char> bytes) {
    while (!bytes.empty()) {
        const std::span<char> space = receive_space(0);
        const std::size_t n = std::min(bytes.size(), space.size());
        std::memcpy(space.data(), bytes.data(), n);
        take(n);
        bytes = bytes.subspan(n);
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
        if (!lock.owns_lock()) lock.lock();
        failure_ = std::current_exception();
    }
    writer_done_ = true;
    receiver_.notify_one();
}

void ChunkPipeline::write_counted(std::span<const char> bytes) {
    try {
        write_(bytes);
    } catch (const FetchWriteCutShort& cut_short) {
        // What the output took counts, though the buffer did not go whole.
        written_bytes_ += static_cast<std::int64_t>(cut_short.accepted());
        throw;
    }
    written_bytes_ += static_cast<std::int64_t>(bytes.size());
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
        write_counted(bytes);
        digest_.update(bytes);
        lock.lock();
        ++done_;
        receiver_.notify_one();
    }
}

}  // namespace filesend
