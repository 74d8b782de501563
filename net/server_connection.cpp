#include "net/server_connection.h"

#include <cerrno>
#include <utility>

#include "core/errors.h"
#include "net/socket_error.h"

namespace filesend {
namespace {

// A file send fails on either side; these failures are the file's, so the
// chunk ends the connection as a failed read does.
bool file_side_failure(int errno_value) {
    return errno_value == EIO || errno_value == EINVAL || errno_value == EOVERFLOW ||
           errno_value == ESPIPE || errno_value == ENXIO;
}

}  // namespace

ServerConnection::ServerConnection(Socket socket)
    : socket_(std::move(socket)),
      send_buffer_(std::make_unique_for_overwrite<char[]>(kMaxChunkSize)) {}

std::string ServerConnection::read_line() {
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
        if (segments_held_back_) {
            segments_held_back_ = false;
            socket_.push_held_back_segments();
        } else {
            socket_.push_pending();
        }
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
    send(line_out_);
}

void ServerConnection::write_bytes(std::span<const char> bytes) { send(bytes); }

std::span<char> ServerConnection::send_buffer() {
    return {send_buffer_.get(), static_cast<std::size_t>(kMaxChunkSize)};
}

void ServerConnection::send(std::span<const char> bytes) {
    if (closed_) fail_closed();
    // Requests in flight arrive together; while another whole line is
    // already buffered, its reply follows at once, so the kernel may join the
    // two into full segments. Nagle's algorithm stays off: nothing waits on a
    // timer.
    const bool more_follows = input_.has_line();
    try {
        socket_.send_all(bytes, more_follows);
        reply_held_back_ = more_follows || segments_held_back_;
        bytes_sent_ += bytes.size();
    } catch (const SocketError& error) {
        if (connection_broken(error) || stream_shut_down(error)) close_socket();
        throw;
    }
}

void ServerConnection::write_file_bytes(const ServedFile& file, std::int64_t offset,
                                        std::int32_t length) {
    if (closed_) fail_closed();
    // A file send takes no MSG_MORE: the socket holds the segments back
    // instead, from the first chunk of a batch until the connection waits
    // for the client again.
    const bool more_follows = input_.has_line();
    if (more_follows && !segments_held_back_) hold_back_segments();
    const auto wanted = static_cast<std::size_t>(length);
    const ServedFile::SendResult result = file.send_to_socket(socket_.fd(), offset, wanted);
    if (result.error != 0) fail_file_send(result.error);
    if (result.sent != wanted) throw NoDataToRead("No data to read.");
    reply_held_back_ = more_follows || segments_held_back_;
    bytes_sent_ += wanted;
}

void ServerConnection::hold_back_segments() {
    try {
        socket_.hold_back_segments();
        segments_held_back_ = true;
    } catch (const SocketError&) {
        // A socket that cannot take the option has failed; the send that
        // follows reports it.
    }
}

void ServerConnection::fail_file_send(int errno_value) {
    if (file_side_failure(errno_value)) throw NoDataToRead("No data to read.");
    const SocketError error = socket_error(errno_value);
    if (connection_broken(error) || stream_shut_down(error)) close_socket();
    throw error;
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
    input_.release();
    send_buffer_.reset();
}

void ServerConnection::wake() const {
    std::lock_guard lock(descriptor_mutex_);
    socket_.shutdown_both();
}

}  // namespace filesend
