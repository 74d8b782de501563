#include "net/server_connection.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include "core/errors.h"
#include "net/socket_error.h"

namespace filesend {
namespace {

constexpr auto kMaxLine = static_cast<std::size_t>(kMaxLineLength);
constexpr auto kReceiveSize = static_cast<std::size_t>(kRecvBufferSize);

[[noreturn]] void fail_line_too_long() { throw LineTooLong("Max line length exceeded."); }

}  // namespace

ServerConnection::ServerConnection(Socket socket)
    : socket_(std::move(socket)),
      input_(std::make_unique_for_overwrite<char[]>(kInputCapacity)),
      send_buffer_(std::make_unique_for_overwrite<char[]>(kSendBufferSize)) {}

std::string ServerConnection::read_line() {
    std::string line;
    while (!take_buffered_line(line)) {
        if (closed_) fail_closed();
        // Nothing more to answer until the client speaks: what was held
        // back for the next reply must go now.
        if (reply_held_back_) push_held_back_reply();
        receive_more();
    }
    return line;
}

// Requests in flight arrive together; while another whole line is already
// buffered, its reply follows at once, so the kernel may join the two into
// full segments. Nagle's algorithm stays off: nothing waits on a timer.
bool ServerConnection::next_line_buffered() const {
    const std::size_t pending = input_end_ - input_begin_;
    return std::memchr(input_.get() + input_begin_, '\n', pending) != nullptr;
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

bool ServerConnection::take_buffered_line(std::string& line) {
    if (input_begin_ == input_end_) return false;
    const char* begin = input_.get() + input_begin_;
    std::size_t pending = input_end_ - input_begin_;
    const auto* lf = static_cast<const char*>(std::memchr(begin, '\n', pending));
    if (lf == nullptr) {
        if (pending > kMaxLine) fail_line_too_long();
        return false;
    }
    auto length = static_cast<std::size_t>(lf - begin);
    if (length > kMaxLine) fail_line_too_long();
    std::size_t text_length = (length > 0 && begin[length - 1] == '\r') ? length - 1 : length;
    line.assign(begin, text_length);
    input_begin_ += length + 1;
    if (input_begin_ == input_end_) input_begin_ = input_end_ = 0;
    return true;
}

void ServerConnection::receive_more() {
    if (kInputCapacity - input_end_ < kReceiveSize) {
        std::memmove(input_.get(), input_.get() + input_begin_, input_end_ - input_begin_);
        input_end_ -= input_begin_;
        input_begin_ = 0;
    }
    std::size_t got = 0;
    try {
        got = socket_.receive(std::span<char>(input_.get() + input_end_, kReceiveSize));
    } catch (const SocketError& error) {
        if (connection_aborted(error) || stream_shut_down(error)) close_socket();
        throw;
    }
    if (got == 0) {
        end_of_stream_ = true;
        input_begin_ = input_end_ = 0;  // an unfinished line is never answered
        fail_closed();
    }
    input_end_ += got;
}

void ServerConnection::write_line(std::string_view text) {
    line_out_.assign(text);
    line_out_ += "\r\n";
    send(line_out_);
}

void ServerConnection::write_bytes(std::span<const char> bytes) { send(bytes); }

std::span<char> ServerConnection::send_buffer() {
    return {send_buffer_.get(), static_cast<std::size_t>(kSendBufferSize)};
}

void ServerConnection::send(std::span<const char> bytes) {
    if (closed_) fail_closed();
    const bool more_follows = next_line_buffered();
    try {
        socket_.send_all(bytes, more_follows);
        reply_held_back_ = more_follows;
        bytes_sent_ += bytes.size();
    } catch (const SocketError& error) {
        if (connection_broken(error) || stream_shut_down(error)) close_socket();
        throw;
    }
}

void ServerConnection::fail_closed() const {
    throw ConnectionClosed("Connection Closed Gracefully.");
}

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
    input_.reset();
    send_buffer_.reset();
}

void ServerConnection::wake() const {
    std::lock_guard lock(descriptor_mutex_);
    socket_.shutdown_both();
}

}  // namespace filesend
