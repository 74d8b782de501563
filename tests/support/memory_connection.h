#pragma once
// A connection over a fixed input byte string, with the line rules of the
// real one, that records every write as one entry.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/connection.h"

namespace filesend {

class MemoryConnection : public Connection {
public:
    explicit MemoryConnection(std::string input = {});

    // One CR before the LF removed; more than kMaxLineLength bytes before the
    // LF (a CR counted) or without a LF: LineTooLong; end
    // of input before a whole line: ConnectionClosed.
    std::string read_line() override;
    void write_line(std::string_view text) override;
    void write_bytes(std::span<const char> bytes) override;
    std::span<char> send_buffer() override;

    // From now on every write throws SocketError 10054 and records nothing.
    void fail_writes();

    // Each write's bytes, one entry per write call (a line's entry ends in CR LF).
    const std::vector<std::string>& writes() const { return writes_; }
    // Every byte written, in order.
    std::string written() const;
    // Input bytes not yet consumed by a line.
    std::size_t unread() const { return input_.size() - read_position_; }

private:
    void check_writable() const;

    std::string input_;
    std::size_t read_position_ = 0;
    std::vector<std::string> writes_;
    std::vector<char> send_buffer_;
    bool fail_writes_ = false;
};

}  // namespace filesend
