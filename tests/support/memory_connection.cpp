/*
 * Plays a connection from memory. On the reading side, receive_more feeds input_ piece by piece
 * into lines_, from which read_line and the peeking methods take whole lines. On the writing side,
 * the bytes are checked against the optional budget writes_left_, and record then stores them as
 * an entry and charges them to it.
 */
#include "tests/support/memory_connection.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "core/errors.h"
#include "socket/socket_error.h"

namespace filesend {

MemoryConnection::MemoryConnection(std::string input)
    : input_(std::move(input)), send_buffer_(kMaxChunkSize) {}

std::string MemoryConnection::read_line() {
    std::string line;
    while (!lines_.take_line(line)) {
        if (!receive_more()) {
            // An unfinished last line is dropped rather than returned.
            lines_.clear();
            throw ConnectionClosed();
        }
    }
    return line;
}

bool MemoryConnection::receive_more() {
    if (read_position_ == input_.size()) return false;
    const std::span<char> space = lines_.receive_space();
    // A receive is limited by the space the line buffer offers and by the input that is left.
    const std::size_t count = std::min(space.size(), input_.size() - read_position_);
    input_.copy(space.data(), count, read_position_);
    read_position_ += count;
    lines_.commit(count);
    return true;
}

void MemoryConnection::write_line(std::string_view text) {
    std::string entry(text);
    entry.append("\r\n");
    write_bytes(entry);
}

void MemoryConnection::write_bytes(std::span<const char> bytes) {
    if (writable(bytes.size()) < bytes.size()) fail_write();
    record(bytes);
}

// Through write_bytes, so that a connection made from this one sees a run's
// write as any other.
void MemoryConnection::write_run(std::span<const char> bytes, std::size_t& went) {
    // went is a reference so that the caller can still read it after an exception; it is therefore
    // set before each throw.
    went = 0;
    const std::size_t writable_bytes = writable(bytes.size());
    if (writable_bytes < bytes.size()) {
        // With 10 bytes left in the budget and 25 to write, the first 10 become an entry, went is
        // 10 and the write throws. With none left, no entry is made.
        if (writable_bytes > 0) record(bytes.first(writable_bytes));
        went = writable_bytes;
        fail_write();
    }
    write_bytes(bytes);
    went = bytes.size();
}

std::span<char> MemoryConnection::send_buffer() { return send_buffer_; }

bool MemoryConnection::peek_line(std::size_t& position, std::string_view& line) const {
    return lines_.peek_line(position, line);
}

void MemoryConnection::take_peeked_lines(std::size_t position) { lines_.take_peeked(position); }

std::span<char> MemoryConnection::run_buffer(std::size_t bytes) {
    // The span may be longer than asked for. Growing run_buffer_ invalidates spans handed out from
    // it earlier.
    if (bytes <= send_buffer_.size()) return send_buffer_;
    if (run_buffer_.size() < bytes) run_buffer_.resize(bytes);
    return run_buffer_;
}

void MemoryConnection::fail_writes() { writes_left_ = 0; }

void MemoryConnection::fail_writes_after(std::size_t bytes) { writes_left_ = bytes; }

std::string MemoryConnection::written() const {
    std::string all;
    for (const std::string& entry : writes_) all += entry;
    return all;
}

std::size_t MemoryConnection::writable(std::size_t bytes) const {
    // An empty writes_left_ means no limit, unlike one that holds 0.
    return writes_left_ ? std::min(bytes, *writes_left_) : bytes;
}

void MemoryConnection::fail_write() {
    throw SocketError(ECONNRESET, "Socket Error # 10054\r\nConnection reset by peer.");
}

void MemoryConnection::record(std::span<const char> bytes) {
    // Cannot wrap below zero: callers pass no more than writable allowed.
    if (writes_left_) *writes_left_ -= bytes.size();
    writes_.emplace_back(bytes.begin(), bytes.end());
}

}  // namespace filesend
