#pragma once
// What the protocol handler needs of one client connection. The network layer
// supplies the real one; tests use an in-memory twin.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "protocol/chunk_size.h"
#include "protocol/line_limit.h"

namespace filesend {

// Fixed settings of every connection.
inline constexpr std::int32_t kReceiveBufferSize = 32768;  // largest single receive from the socket

class Connection {
public:
    virtual ~Connection() = default;

    // Waits without a time limit for the next client line and returns its
    // bytes before the LF, with one CR directly before the LF removed.
    // Bytes after the LF stay buffered for the next call.
    // Throws ConnectionClosed when the peer ends its stream before a
    // whole line (the partial line is dropped), LineTooLong
    // when more than kMaxLineLength bytes come before the LF (or arrive with no
    // LF), SocketError when the receive fails.
    virtual std::string read_line() = 0;

    // Sends the text followed by CR LF, all of it, in one write.
    virtual void write_line(std::string_view text) = 0;

    // Sends every byte in one write, continuing after partial sends.
    virtual void write_bytes(std::span<const char> bytes) = 0;

    // The connection's own chunk buffer of kMaxChunkSize bytes, reused by
    // every offset request of this connection.
    virtual std::span<char> send_buffer() = 0;

    // The arming whose header this connection's BEGIN was answered with; none
    // before a BEGIN. Its offsets are answered only while that arming lasts.
    void remember_arming(std::uint64_t arming) { begun_arming_ = arming; }
    std::optional<std::uint64_t> begun_arming() const { return begun_arming_; }

private:
    std::optional<std::uint64_t> begun_arming_;
};

}  // namespace filesend
