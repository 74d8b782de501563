/*
 * Lends equal-sized buffers to connections, making them on demand within a budget and keeping them
 * for reuse. try_take hands out a Lease, and ending or overwriting that lease sends the buffer
 * back through put_back. A lease points at its pool, so the pool must outlive it.
 */
#include "net/run_buffer_pool.h"

#include <utility>

namespace filesend {

RunBufferPool::Lease::Lease(RunBufferPool& pool, std::unique_ptr<char[]> buffer)
    : buffer_(std::move(buffer)), pool_(&pool) {}

RunBufferPool::Lease& RunBufferPool::Lease::operator=(Lease&& other) noexcept {
    // Without this test a self-assignment would give the buffer back and leave the lease empty.
    if (this != &other) {
        give_back();
        buffer_ = std::move(other.buffer_);
        pool_ = other.pool_;
    }
    return *this;
}

RunBufferPool::Lease::~Lease() { give_back(); }

void RunBufferPool::Lease::give_back() noexcept {
    if (buffer_) pool_->put_back(std::move(buffer_));
}

RunBufferPool::RunBufferPool(std::size_t budget_bytes)
    : most_buffers_(budget_bytes / kRunBufferBytes) {
    free_.reserve(most_buffers_);
}

std::optional<RunBufferPool::Lease> RunBufferPool::try_take() {
    std::lock_guard lock(mutex_);
    if (!free_.empty()) {
        std::unique_ptr<char[]> buffer = std::move(free_.back());
        free_.pop_back();
        return Lease(*this, std::move(buffer));
    }
    if (made_ == most_buffers_) return std::nullopt;
    // Left uninitialised: a run writes what it sends, and the pages a buffer
    // touched stay for the next run instead of being faulted in again.
    Lease lease(*this, std::make_unique_for_overwrite<char[]>(kRunBufferBytes));
    ++made_;
    // Moving into the result empties the local lease, so its destructor, which runs with mutex_
    // still held, skips put_back and does not lock twice.
    return lease;
}

std::size_t RunBufferPool::bytes_made() const {
    std::lock_guard lock(mutex_);
    return made_ * kRunBufferBytes;
}

std::size_t RunBufferPool::buffers_lent() const {
    std::lock_guard lock(mutex_);
    return made_ - free_.size();
}

void RunBufferPool::put_back(std::unique_ptr<char[]> buffer) noexcept {
    std::lock_guard lock(mutex_);
    free_.push_back(std::move(buffer));
}

}  // namespace filesend
