#pragma once
// One accepted client: line input through a buffer that keeps what arrives
// beyond the current line, and replies that each leave in one write.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/connection.h"
#include "core/line_buffer.h"
#include "net/run_buffer_pool.h"
#include "socket/socket.h"

namespace filesend {

class ServerConnection final : public Connection {
public:
    // Runs of requests borrow their buffer from `run_buffers`, shared with
    // the server's other connections; without one, every request is
    // answered on its own.
    ServerConnection(Socket socket, std::shared_ptr<RunBufferPool> run_buffers);

    std::string read_line() override;
    void write_line(std::string_view text) override;
    void write_bytes(std::span<const char> bytes) override;
    std::span<char> send_buffer() override;
    bool peek_line(std::size_t& position, std::string_view& line) const override;
    void take_peeked_lines(std::size_t position) override;
    // A buffer of the pool for a run of more than one chunk, kept until the
    // connection next waits for a request; the chunk buffer when the pool
    // has none free, so that the run is answered a chunk at a time.
    std::span<char> run_buffer(std::size_t bytes) override;
    void write_run(std::span<const char> bytes, std::size_t& went) override;

    // Owning thread only. "Closed" is the protocol's view: the descriptor
    // itself stays open until release().
    bool connected() const { return !closed_; }
    bool end_of_stream_seen() const { return end_of_stream_; }
    // The bytes of every reply that left whole.
    std::uint64_t bytes_sent() const { return bytes_sent_; }
    // The bytes of the buffers this connection holds for its replies: its
    // chunk buffer, and a run's buffer while the run lasts.
    std::size_t reply_buffer_bytes() const;
    void close_socket();
    // Closes the descriptor and frees the buffers: the connection's last use.
    void release();

    // Any thread: makes a blocked receive or send of the owning thread
    // return. After release() it does nothing, so it can never shut down a
    // descriptor number that is reused elsewhere.
    void wake() const;

    // For inspecting the accepted socket's options.
    const Socket& socket() const { return socket_; }

private:
    void push_held_back_reply();
    void receive_more();
    // A line may be held back while the next request is already buffered.
    enum class HoldBack { when_more_follows, never };
    void send(std::span<const char> bytes, HoldBack hold_back, std::size_t& went);
    [[noreturn]] void fail_closed() const;

    Socket socket_;
    // Holds release() off while wake() uses the descriptor.
    mutable std::mutex descriptor_mutex_;
    LineBuffer input_;
    // Left uninitialised, like the input: pages the kernel never has to back
    // keep a thousand idle connections cheap.
    std::unique_ptr<char[]> send_buffer_;
    // Declared before the lease, which goes back to it.
    const std::shared_ptr<RunBufferPool> run_buffers_;
    std::optional<RunBufferPool::Lease> run_lease_;
    std::string line_out_;
    std::uint64_t bytes_sent_ = 0;
    bool reply_held_back_ = false;
    bool closed_ = false;
    bool end_of_stream_ = false;
};

}  // namespace filesend
