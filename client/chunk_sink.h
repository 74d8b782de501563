#pragma once
// Where a fetch's bytes land. The client receives straight into memory the
// sink offers and hands it whole chunks, so that the bytes are not copied on
// their way from the socket to the output.

#include <cstddef>
#include <span>

namespace filesend {

class ChunkSink {
public:
    virtual ~ChunkSink() = default;

    // Memory for the next receive, at least one chunk (FetchClient::kChunkSize)
    // long. Its first `pending` bytes are those the last receive brought beyond
    // what take() took (the start of a chunk not yet whole): a sink that offers
    // other memory than last time copies them to its front.
    virtual std::span<char> receive_space(std::size_t pending) = 0;

    // The first `count` bytes of the last receive_space() are the next bytes
    // of the range fetched, whole chunks (the last one cut at the range's end).
    virtual void take(std::size_t count) = 0;
};

}  // namespace filesend
