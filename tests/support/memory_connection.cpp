#include "tests/support/memory_connection.h"

#include <algorithm>
#include <cerrno>
#include <utility>

#include "core/errors.h"

namespace filesend {

MemoryConnection::MemoryConnection(std::string input)
    : input_(std::move(input)), send_buffer_(kMaxChunkSize) {}

std::string MemoryConnection::read_line() {
    std::string line;
    while (!lines_.take_line(line)) {
        if (!receive_more()) {
            lines_.clear();
            throw ConnectionClosed();
        }
    }
    return line;
}

bool MemoryConnection::receive_more() {
    if (read_position_ == input_.size()) return false;
    const std::span<char> space = lines_.receive_space();
    const std::size_t count = std::min(space.size(), input_.size() - read_position_);
    input_.copy(space.data(), count, read_position_);
    read_position_ += count;
    lines_.commit(count);
    return true;
}

void MemoryConnection::write_line(std::string_view text) {
    check_writable();
    std::string entry(text);
    entry.append("\r\n");
    writes_.push_back(std::move(entry));
}

void MemoryConnection::write_bytes(std::span<const char> bytes) {
    check_writable();
    writes_.emplace_back(bytes.begin(), bytes.end());
}

std::span<char> MemoryConnection::send_buffer() { return send_buffer_; }

void MemoryConnection::fail_writes() { fail_writes_ = true; }

std::string MemoryConnection::written() const {
    std::string all;
    for (const std::string& entry : writes_) all += entry;
    return all;
}

void MemoryConnection::check_writable() const {
    if (fail_writes_) {
        throw SocketError(ECONNRESET, "Socket Error # 10054\r\nConnection reset by peer.");
    }
}

}  // namespace filesend
