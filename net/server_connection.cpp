#include "net/server_connection.h"

#include <cerrno>
#include <utility>

#include "core/errors.h"
#include "socket/socket_error.h"

namespace filesend {

ServerConnection::ServerConnection(Socket socket, std::shared_ptr<RunBufferPool> run_buffers)
    : socket_(std::move(socket)),
      send_buffer_(std::make_unique_for_overwrite<char[]>(kMaxChunkSize)),
      run_buffers_(std::move(run_buffers)) {}

std::string ServerConnection::read_line() {
    // The last run has gone out: its buffer serves other connections while
    // this one waits, however long that is.
    run_lease_.reset();
    std::string line;
    while (!input_.take_line(line)) {
        if (closed_) fail_closed();
        // Nothing more to answer until the client speaks: what was held
        // back for the next reply must go now.
        if (reply_held_back_) push_held_back_reply();
        receive_more();
    }
    return line;
}

void ServerConnection::push_held_back_reply() {
    reply_held_back_ = false;
    try {
        socket_.push_pending();
    } catch (const SocketError&) {
        // A socket that cannot take the option has failed; the receive that
        // follows reports it.
    }
}

void ServerConnection::receive_more() {
    std::size_t got = 0;
    try {
        got = socket_.receive(input_.receive_space());
    } catch (const SocketError& error) {
        if (connection_aborted(error) || stream_shut_down(error)) close_socket();
        throw;
    }
    if (got == 0) {
        end_of_stream_ = true;
        input_.clear();
        fail_closed();
    }
    input_.commit(got);
}

void ServerConnection::write_line(std::string_view text) {
    line_out_.assign(text);
    line_out_ += "\r\n";
    std::size_t went = 0;
    send(line_out_, HoldBack::when_more_follows, went);
}

// A chunk is never held back for the next one: full segments come from the
// chunk's own size, and holding a batch back cost the sender more CPU than
// it saved. The send pushes out a line held back before it as well.
void ServerConnection::write_bytes(std::span<const char> bytes) {
    std::size_t went = 0;
    send(bytes, HoldBack::never, went);
}

void ServerConnection::write_run(std::span<const char> bytes, std::size_t& went) {
    send(bytes, HoldBack::never, went);
}

std::span<char> ServerConnection::send_buffer() {
    return {send_buffer_.get(), static_cast<std::size_t>(kMaxChunkSize)};
}

bool ServerConnection::peek_line(std::size_t& position, std::string_view& line) const {
    return input_.peek_line(position, line);
}

void ServerConnection::take_peeked_lines(std::size_t position) { input_.take_peeked(position); }

std::span<char> ServerConnection::run_buffer(std::size_t bytes) {
    if (bytes <= static_cast<std::size_t>(kMaxChunkSize) || !run_buffers_) return send_buffer();
    if (!run_lease_) run_lease_ = run_buffers_->try_take();
    return run_lease_ ? run_lease_->bytes() : send_buffer();
}

std::size_t ServerConnection::reply_buffer_bytes() const {
    return (send_buffer_ ? static_cast<std::size_t>(kMaxChunkSize) : 0) +
           (run_lease_ ? run_lease_->bytes().size() : 0);
}

void ServerConnection::send(std::span<const char> bytes, HoldBack hold_back, std::size_t& went) {
    went = 0;
    if (closed_) fail_closed();
    // Requests in flight arrive together; while another whole line is
    // already buffered, its reply follows at once, so the kernel may join the
    // two into full segments. Nagle's algorithm stays off: nothing waits on a
    // timer.
    const bool more_follows = hold_back == HoldBack::when_more_follows && input_.has_line();
    try {
        socket_.send_all(bytes, more_follows, went);
        reply_held_back_ = more_follows;
        bytes_sent_ += bytes.size();
    } catch (const SocketError& error) {
        // A run's chunks that left whole were replies of their own.
        bytes_sent_ += went - went % static_cast<std::size_t>(kMaxChunkSize);
        if (connection_broken(error) || stream_shut_down(error)) close_socket();
        throw;
    }
}

void ServerConnection::fail_closed() const { throw ConnectionClosed(); }

void ServerConnection::close_socket() {
    if (closed_) return;
    closed_ = true;
    // The peer sees the end of the stream now; the descriptor goes in release().
    socket_.shutdown_both();
}

void ServerConnection::release() {
    closed_ = true;
    std::lock_guard lock(descriptor_mutex_);
    socket_.close();
    input_.release();
    send_buffer_.reset();
    run_lease_.reset();
}

void ServerConnection::wake() const {
    std::lock_guard lock(descriptor_mutex_);
    socket_.shutdown_both();
}

}  // namespace filesend
