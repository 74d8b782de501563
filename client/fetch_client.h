#pragma once
// The receiving side of the protocol over one connection: BEGIN, offset
// requests kept in flight, END. Built to cost far less than the server it
// talks to, so that the benchmarks measure the server: chunks received
// straight into the memory of whoever takes them, in large receives, request
// lines batched into one send, no allocation per chunk.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "client/chunk_sink.h"
#include "client/client_socket.h"
#include "client/header_line.h"
#include "protocol/chunk_size.h"

namespace filesend {

class FetchClient {
public:
    // The largest chunk the server sends for one offset request.
    static constexpr std::int64_t kChunkSize = kMaxChunkSize;
    static constexpr std::size_t kReceiveBufferSize = 256 * 1024;

    using ChunkHandler = std::function<void(std::int64_t offset, std::span<const char> bytes)>;

    // Connects over IPv4, giving up after `connect_timeout` (0: no limit of
    // its own), or once `stopped` says so (see ClientSocket). Throws
    // FetchError.
    FetchClient(const std::string& host, std::uint16_t port,
                std::chrono::milliseconds connect_timeout = std::chrono::milliseconds{0},
                const ConnectStopped& stopped = {});

    // A server silent for this long fails the call waiting for it; 0 (the
    // default) waits without limit.
    void set_receive_timeout(std::chrono::milliseconds timeout);

    // Sends BEGIN and reads the header line. Throws FetchNothingOffered when
    // the server ends the connection before a byte of it (it offers no
    // file), FetchError when the line is malformed, too long, or the
    // connection ends within it.
    FileHeader begin();

    // Fetches the bytes [from, to) of the file announced by begin(), keeping
    // up to `depth` offset requests in flight (none: as many as the link's
    // rate and round trip need, see DepthControl), and receives them straight into
    // the sink's memory; the sink takes whole chunks in order. A chunk's
    // length is min(kChunkSize, size - offset). Throws FetchConnectionEnded
    // naming the offset when the connection ends early, FetchTimeout when the
    // server is silent, FetchError when it sends more than was asked for,
    // std::invalid_argument for a range outside the file or a depth below 1,
    // std::logic_error before begin().
    void fetch(std::int64_t from, std::int64_t to, std::optional<int> depth, ChunkSink& sink);
    // The same, handing each chunk to on_chunk (the last one cut at `to`)
    // from a buffer of the client's own.
    void fetch(std::int64_t from, std::int64_t to, std::optional<int> depth,
               const ChunkHandler& on_chunk);

    // Sends END: the server releases the file. Throws FetchPeerGone when the
    // server had ended the connection.
    void end();

    // The connection's system handle, for shutting it down from elsewhere.
    std::intptr_t socket_handle() const { return socket_.native_handle(); }

    // The header of the last begin(), if any.
    const std::optional<FileHeader>& header() const { return header_; }

private:
    struct Run;
    // The steps of a fetch, as the protocol runs: the requests that keep
    // the depth in flight, a receive of the bytes that answer them, and the
    // chunks made whole handed to the sink.
    void request_ahead(Run& run);
    void receive_into(ChunkSink& sink, Run& run);
    void take_whole_chunks(ChunkSink& sink, Run& run);
    void refuse_surplus(std::size_t pending) const;
    std::size_t buffered() const { return data_end_ - data_begin_; }
    std::int64_t chunk_length(std::int64_t offset) const;
    void queue_request(std::int64_t offset);
    void flush_requests();
    // Flushes the requests inside a fetch; a server found gone ends the
    // fetch as FetchConnectionEnded at waiting_offset, `arrived` bytes of it
    // in.
    void send_requests(std::int64_t waiting_offset, std::size_t arrived);
    // Receives once into the free tail of the buffer, first moving the
    // buffered bytes to its front when fewer than `wanted` bytes fit behind
    // them. Returns the count received (0: the server ended its stream).
    // A failure names the offset waited for (negative: the header line).
    std::size_t receive_more(std::size_t wanted, std::int64_t waiting_offset);
    // Receives once into `into`, taking bytes still buffered after the header
    // line first; `arrived` bytes of the chunk at waiting_offset came before.
    std::size_t receive_chunk_bytes(std::span<char> into, std::int64_t waiting_offset,
                                    std::size_t arrived);
    // Receives once; failures name what was awaited.
    std::size_t receive_explained(std::span<char> into, std::int64_t waiting_offset,
                                  std::size_t arrived);
    void check_range(std::int64_t from, std::int64_t to, std::optional<int> depth) const;

    ClientSocket socket_;
    // The header line's buffer.
    std::vector<char> buffer_;
    // Where chunks for an on_chunk handler land; made on first use.
    std::vector<char> chunk_buffer_;
    std::size_t data_begin_ = 0;
    std::size_t data_end_ = 0;
    std::string requests_;
    std::optional<FileHeader> header_;
    // From BEGIN to its header line: the depth that follows the link starts
    // from it.
    std::optional<std::chrono::steady_clock::duration> begin_round_trip_;
};

}  // namespace filesend
