/*
 * Bounds each read by a single steady-clock deadline. The reading methods loop over
 * receive_within, which waits for as much of the time as is left and then does one receive. A
 * ReadResult carries end_of_stream and timed_out from each receive back to the loop, and either
 * flag stops it. Connecting and sending rely on the timeouts the constructors put on the socket
 * instead.
 */
#include "tests/support/loopback_client.h"

#include <stdexcept>
#include <utility>

namespace filesend::test_support {
namespace {

using Clock = std::chrono::steady_clock;

std::chrono::milliseconds remaining(Clock::time_point deadline) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
    // A deadline already passed gives 0, never a negative wait. The cast drops fractions, so 0.9
    // ms left also counts as 0.
    return std::max(left, std::chrono::milliseconds(0));
}

// One receive once the socket is readable (or the time ran out: then
// result.timed_out is set and nothing is read). The count read; end of
// stream and reset are noted in result.
std::size_t receive_within(const TestSocket& socket, char* into, std::size_t n,
                           Clock::time_point deadline, ReadResult& result) {
    if (!socket.wait_readable(remaining(deadline))) {
        result.timed_out = true;
        return 0;
    }
    const Received got = socket.receive(into, n);
    result.end_of_stream = got.end_of_stream;
    result.reset = got.reset;
    return got.count;
}

}  // namespace

LoopbackClient::LoopbackClient(std::uint16_t port, std::chrono::milliseconds timeout)
    : timeout_(timeout), socket_(TestSocket::open_tcp()) {
    // Set before connecting, so that the connect itself is bounded too.
    socket_.set_timeouts(timeout);
    socket_.connect_loopback(port);
}

LoopbackClient::LoopbackClient(std::uint16_t port, unsigned char source_last_byte,
                               std::chrono::milliseconds timeout)
    : timeout_(timeout), socket_(TestSocket::open_tcp()) {
    socket_.set_timeouts(timeout);
    // The source address has to be bound before the connect, which would otherwise pick one
    // itself.
    socket_.bind_loopback_source(source_last_byte);
    socket_.connect_loopback(port);
}

void LoopbackClient::send(std::string_view bytes) {
    if (!socket_.send_all(bytes)) throw std::runtime_error(socket_failure_text("send"));
}

void LoopbackClient::send_line(std::string_view text) {
    std::string line(text);
    line += "\r\n";
    send(line);
}

ReadResult LoopbackClient::receive(std::size_t n) {
    ReadResult result;
    result.bytes.resize(n);
    std::size_t have = 0;
    // One deadline for the whole call: a server that trickles bytes cannot stretch it. If the
    // first bytes take 3 of 5 seconds, the rest get 2.
    const Clock::time_point deadline = Clock::now() + timeout_;
    while (have < n && !result.end_of_stream && !result.timed_out) {
        // With n = 10 and 4 bytes in, the next receive writes at offset 4 and asks for 6.
        have += receive_within(socket_, result.bytes.data() + have, n - have, deadline, result);
    }
    // Cuts off the zero-filled tail that no receive reached.
    result.bytes.resize(have);
    return result;
}

// The flags are dropped here, so a short count does not tell an ended stream from a timeout.
std::size_t LoopbackClient::receive_into(char* buffer, std::size_t n) {
    ReadResult ignored;
    std::size_t have = 0;
    const Clock::time_point deadline = Clock::now() + timeout_;
    while (have < n && !ignored.end_of_stream && !ignored.timed_out) {
        have += receive_within(socket_, buffer + have, n - have, deadline, ignored);
    }
    return have;
}

ReadResult LoopbackClient::receive_until_end(std::chrono::milliseconds within) {
    ReadResult result;
    char chunk[65536];
    const Clock::time_point deadline = Clock::now() + within;
    while (!result.end_of_stream && !result.timed_out) {
        const std::size_t got = receive_within(socket_, chunk, sizeof chunk, deadline, result);
        result.bytes.append(chunk, got);
    }
    return result;
}

// Bytes that arrive do not stop the read early; a timeout gives false even when nothing came.
bool LoopbackClient::ends_silently(std::chrono::milliseconds within) {
    ReadResult result = receive_until_end(within);
    return result.end_of_stream && result.bytes.empty();
}

void LoopbackClient::shutdown_send() { socket_.shutdown_send(); }

void LoopbackClient::close() { socket_.close(); }

void LoopbackClient::reset() {
    if (!socket_.is_open()) return;
    // Must precede the close, which is what acts on the linger setting.
    socket_.set_linger_zero();
    close();
}

std::uint16_t LoopbackClient::local_port() const { return socket_.local_port(); }

}  // namespace filesend::test_support
