#pragma once
// What the protocol handler needs of one client connection. The network layer
// supplies the real one; tests use an in-memory twin.

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/receiver_hold.h"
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

    // What answering a run of offset requests together needs. A connection
    // that keeps the defaults is answered one line at a time.

    // Looks at the next whole line already received behind those taken,
    // without taking it and without receiving more: `position` starts at 0
    // and is moved past the line, so calls in turn give the lines in order.
    // False when no whole line is buffered there, or when the line is too
    // long (read_line reports it in its turn).
    virtual bool peek_line(std::size_t& /*position*/, std::string_view& /*line*/) const {
        return false;
    }
    // Takes the lines peeked up to `position`, as peek_line left it.
    virtual void take_peeked_lines(std::size_t /*position*/) {}
    // A buffer for a run of chunks, valid until the next read_line: `bytes`
    // long when it can be, never shorter than send_buffer(). A connection
    // whose runs share a bounded budget may give only send_buffer().
    virtual std::span<char> run_buffer(std::size_t /*bytes*/) { return send_buffer(); }
    // As write_bytes. `went` counts the bytes that left before a failure is
    // thrown; the default counts none of a failed write.
    virtual void write_run(std::span<const char> bytes, std::size_t& went) {
        went = 0;
        write_bytes(bytes);
        went = bytes.size();
    }

    // The arming whose header this connection's BEGIN was answered with,
    // held as this receiver's claim on its offer; none before a BEGIN. Its
    // offsets are answered only while that arming lasts.
    void remember_arming(std::shared_ptr<ReceiverHold> hold) { offer_hold_ = std::move(hold); }
    std::optional<std::uint64_t> begun_arming() const {
        if (!offer_hold_) return std::nullopt;
        return offer_hold_->arming();
    }
    ReceiverHold* offer_hold() const { return offer_hold_.get(); }
    // The connection ends: its receiver holds no offer any more.
    void let_offer_go() noexcept {
        if (offer_hold_) offer_hold_->let_go();
    }

private:
    std::shared_ptr<ReceiverHold> offer_hold_;
};

}  // namespace filesend
