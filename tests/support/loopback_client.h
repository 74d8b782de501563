#pragma once
// A small blocking TCP client for tests: it talks to 127.0.0.1 only, and every
// call is bounded in time so that a misbehaving server fails a test instead of
// hanging it.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "tests/support/test_socket.h"

namespace filesend::test_support {

// What a bounded read saw.
struct ReadResult {
    std::string bytes;
    bool end_of_stream = false;  // the server closed its side (FIN or reset)
    bool reset = false;          // the end was a reset
    bool timed_out = false;      // the time ran out first
};

class LoopbackClient {
public:
    static constexpr std::chrono::milliseconds kDefaultTimeout{5000};

    // Connects to 127.0.0.1:port; throws std::runtime_error when the
    // connection is refused or does not come within the timeout. The timeout
    // also bounds every later call.
    explicit LoopbackClient(std::uint16_t port,
                            std::chrono::milliseconds timeout = kDefaultTimeout);
    // The same, connecting from 127.0.0.<source_last_byte>.
    LoopbackClient(std::uint16_t port, unsigned char source_last_byte,
                   std::chrono::milliseconds timeout = kDefaultTimeout);
    LoopbackClient(LoopbackClient&& other) noexcept = default;
    LoopbackClient& operator=(LoopbackClient&& other) noexcept = default;
    LoopbackClient(const LoopbackClient&) = delete;
    LoopbackClient& operator=(const LoopbackClient&) = delete;

    // Sends every byte; throws std::runtime_error when the server is gone.
    void send(std::string_view bytes);
    // Sends the text followed by CR LF.
    void send_line(std::string_view text);

    // Reads until exactly n bytes have arrived, the stream ends, or the
    // timeout passes; bytes.size() < n tells which of the last two happened.
    ReadResult receive(std::size_t n);
    // Reads into the given buffer the same way; returns the byte count.
    std::size_t receive_into(char* buffer, std::size_t n);
    // Collects whatever arrives until the stream ends or the time passes.
    ReadResult receive_until_end(std::chrono::milliseconds within);
    // Reads until the stream ends, expecting no bytes at all; true when the
    // stream ended (FIN or reset) within the time and nothing arrived.
    bool ends_silently(std::chrono::milliseconds within);

    // Ends the sending direction: the server sees end of stream.
    void shutdown_send();
    // Closes the socket (FIN).
    void close();
    // Closes with SO_LINGER 0: the server sees a reset.
    void reset();

    bool is_open() const { return socket_.is_open(); }
    // The client's own port, to tell connections apart on the server side.
    std::uint16_t local_port() const;

private:
    std::chrono::milliseconds timeout_;
    TestSocket socket_;
};

}  // namespace filesend::test_support
