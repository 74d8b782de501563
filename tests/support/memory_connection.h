#pragma once
// A connection over a fixed input byte string that records every write as
// one entry. Its input goes through the real line rules, in receives of the
// real size.

#include <cstddef>
#include <optional>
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
    bool peek_line(std::size_t& position, std::string_view& line) const override;
    void take_peeked_lines(std::size_t position) override;
    std::span<char> run_buffer(std::size_t bytes) override;
    // One entry, as write_bytes makes; the write that fails part way (see
    // fail_writes_after) records the bytes that went.
    void write_run(std::span<const char> bytes, std::size_t& went) override;

    // From now on every write throws SocketError 10054 and records nothing.
    void fail_writes();
    // After `bytes` more bytes have gone, every write fails as after
    // fail_writes(); the write that reaches the limit sends its bytes up to
    // it, then fails.
    void fail_writes_after(std::size_t bytes);

    // Each write's bytes, one entry per write call (a line's entry ends in CR LF).
    const std::vector<std::string>& writes() const { return writes_; }
    // Every byte written, in order.
    std::string written() const;
    // Input bytes not yet consumed by a line.
    std::size_t unread() const { return input_.size() - read_position_ + lines_.pending(); }

private:
    // The bytes of a write that may go before it fails (SocketError 10054).
    std::size_t writable(std::size_t bytes) const;
    void record(std::span<const char> bytes);
    [[noreturn]] static void fail_write();
    // Moves the next receive's worth of input into the line buffer; false at
    // the end of the input.
    bool receive_more();

    std::string input_;
    std::size_t read_position_ = 0;
    LineBuffer lines_;
    std::vector<std::string> writes_;
    std::vector<char> send_buffer_;
    std::vector<char> run_buffer_;
    std::optional<std::size_t> writes_left_;
};

}  // namespace filesend
