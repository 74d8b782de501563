#include "tests/support/memory_connection.h"

#include <cerrno>
#include <utility>

#include "core/errors.h"

namespace filesend {

MemoryConnection::MemoryConnection(std::string input)
    : input_(std::move(input)), send_buffer_(kMaxChunkSize) {}

std::string MemoryConnection::read_line() {
    const std::string_view rest = std::string_view(input_).substr(read_position_);
    const std::size_t line_feed = rest.find('\n');
    const std::size_t before_line_feed =
        line_feed == std::string_view::npos ? rest.size() : line_feed;
    if (before_line_feed > static_cast<std::size_t>(kMaxLineLength)) {
        throw LineTooLong("Max line length exceeded.");
    }
    if (line_feed == std::string_view::npos) {
        read_position_ = input_.size();
        throw ConnectionClosed("Connection Closed Gracefully.");
    }
    std::string line(rest.substr(0, line_feed));
    if (!line.empty() && line.back() == '\r') line.pop_back();
    read_position_ += line_feed + 1;
    return line;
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
