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
    const SignalsBlocked blocked;
    writer_ = std::jthread([this] {
        run_stage(written_buffers_, {}, [this](std::span<const char> bytes) {
            write_(bytes);
            written_bytes_ += static_cast<std::int64_t>(bytes.size());
        });
    });
    hasher_ = std::jthread([this] {
        const PrefixStep hash_prefix =
            hash_prefix_ ? [this] { hash_prefix_(digest_); } : PrefixStep{};
        run_stage(hashed_buffers_, hash_prefix,
                  [this](std::span<const char> bytes) { digest_.update(bytes); });
    });
}

ChunkPipeline::~ChunkPipeline() {
    {
        const Lock lock(mutex_);
        closing_ = true;
    }
    stage_work_.notify_all();
}

void ChunkPipeline::push(std::span<const char> bytes) {
    Lock lock(mutex_);
    while (!bytes.empty()) {
        // The buffer being filled must be free: both stages are past its last
        // use. Once it had to wait, the receiving thread waits for several,
        // so that it is woken once per few buffers rather than for each.
        if (free_buffers() == 0) {
            receiver_wait_.wait(lock, [this] { return failure_ || free_buffers() >= kRefill; });
        }
        rethrow_failure();
        Buffer& buffer = buffers_[filling_ % kBufferCount];
        // No stage touches the buffer being filled, so the copy runs unlocked.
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
    buffers_[filling_ % kBufferCount].used = std::exchange(fill_used_, 0);
    ++filling_;
    lock.unlock();
    stage_work_.notify_all();
    lock.lock();
}

void ChunkPipeline::finish() {
    Lock lock(mutex_);
    if (fill_used_ > 0) hand_over(lock);
    closing_ = true;
    stage_work_.notify_all();
    receiver_wait_.wait(lock, [this] {
        return failure_ || (written_buffers_ == filling_ && hashed_buffers_ == filling_);
    });
    rethrow_failure();
}

std::int64_t ChunkPipeline::written() const { return written_bytes_.load(); }

std::size_t ChunkPipeline::free_buffers() const {
    return kBufferCount - (filling_ - std::min(written_buffers_, hashed_buffers_));
}

bool ChunkPipeline::wait_for_buffer(Lock& lock, std::size_t index) {
    stage_work_.wait(lock, [&] { return index < filling_ || closing_ || failure_; });
    return index < filling_ && !failure_;
}

void ChunkPipeline::run_stage(std::size_t& done, const PrefixStep& first, const Step& step) {
    Lock lock(mutex_);
    try {
        if (first) {
            lock.unlock();
            first();
            lock.lock();
        }
        while (wait_for_buffer(lock, done)) {
            const Buffer& buffer = buffers_[done % kBufferCount];
            lock.unlock();
            step(std::span<const char>(buffer.bytes.data(), buffer.used));
            lock.lock();
            ++done;
            receiver_wait_.notify_one();
        }
    } catch (const std::exception&) {
        if (!lock.owns_lock()) lock.lock();
        record_failure();
    }
}

void ChunkPipeline::record_failure() {
    if (!failure_) failure_ = std::current_exception();
    stage_work_.notify_all();
    receiver_wait_.notify_one();
}

void ChunkPipeline::rethrow_failure() {
    if (failure_) std::rethrow_exception(failure_);
}

}  // namespace filesend
