#pragma once
// A connection over a fixed input byte string that records every write as
// one entry. Its input goes through the real line rules, in receives of the
// real size.

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/connection.h"
#include "core/line_buffer.h"

namespace filesend {

class MemoryConnection : public Connection {
public:
    explicit MemoryConnection(std::string input = {});

    // The rules of LineBuffer; the end of the input before a whole line:
    // ConnectionClosed.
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
    std::size_t unread() const { return input_.size() - read_position_ + lines_.pending(); }

private:
    void check_writable() const;
    // Moves the next receive's worth of input into the line buffer; false at
    // the end of the input.
    bool receive_more();

    std::string input_;
    std::size_t read_position_ = 0;
    LineBuffer lines_;
    std::vector<std::string> writes_;
    std::vector<char> send_buffer_;
    bool fail_writes_ = false;
};

}  // namespace filesend
