#pragma once
// The buffers for answering runs of chunks, shared by every connection of one
// server. At most a fixed number exist at once, so the memory for runs is
// bounded for the whole service, however many receivers pipeline; a buffer
// is lent for one run and comes back before its connection waits again.

#include <cstddef>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <vector>

#include "core/protocol_handler.h"
#include "protocol/chunk_size.h"

namespace filesend {

// One buffer holds the longest run.
inline constexpr std::size_t kRunBufferBytes =
    static_cast<std::size_t>(kMaxRunChunks) * static_cast<std::size_t>(kMaxChunkSize);
// What every run buffer of one server may hold together: eight runs of the
// longest length at once, more than two cores can fill while others wait.
inline constexpr std::size_t kRunBufferBudgetBytes = 8 * kRunBufferBytes;

class RunBufferPool {
public:
    // A buffer lent for one run; it goes back to its pool when the lease ends.
    class Lease {
    public:
        Lease(Lease&& other) noexcept = default;
        Lease& operator=(Lease&& other) noexcept;
        Lease(const Lease&) = delete;
        Lease& operator=(const Lease&) = delete;
        ~Lease();

        std::span<char> bytes() const { return {buffer_.get(), kRunBufferBytes}; }

    private:
        friend class RunBufferPool;
        Lease(RunBufferPool& pool, std::unique_ptr<char[]> buffer);
        void give_back() noexcept;

        std::unique_ptr<char[]> buffer_;
        RunBufferPool* pool_;
    };

    // At most budget_bytes / kRunBufferBytes buffers; none for a budget under
    // one buffer, which answers every request on its own.
    explicit RunBufferPool(std::size_t budget_bytes);
    RunBufferPool(const RunBufferPool&) = delete;
    RunBufferPool& operator=(const RunBufferPool&) = delete;

    // A free buffer, made when none is free and the budget has room; nothing
    // when every buffer the budget allows is lent. Never waits for a lease.
    std::optional<Lease> try_take();

    // What the buffers made so far hold; they are kept for later runs.
    std::size_t bytes_made() const;
    std::size_t buffers_lent() const;

private:
    void put_back(std::unique_ptr<char[]> buffer) noexcept;

    const std::size_t most_buffers_;
    mutable std::mutex mutex_;
    // Reserved for every buffer, so that a return never allocates.
    std::vector<std::unique_ptr<char[]>> free_;
    std::size_t made_ = 0;
};

}  // namespace filesend
