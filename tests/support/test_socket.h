#pragma once
// The few socket calls the test helpers make, one file per platform behind
// them, so that the loopback client, the port helpers, the scripted server
// and the benchmarks' sockets are written once. Every handle is closed by its
// TestSocket.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <utility>

namespace filesend::test_support {

// What one receive saw.
struct Received {
    std::size_t count = 0;
    bool end_of_stream = false;  // the peer closed its side (FIN or reset)
    bool reset = false;          // the end was a reset
    bool retry = false;          // interrupted or not ready: nothing happened
};

class TestSocket {
public:
    using Handle = std::intptr_t;  // a descriptor, or a Winsock SOCKET
    static constexpr Handle kNone = -1;

    TestSocket() = default;
    explicit TestSocket(Handle handle) : handle_(handle) {}
    ~TestSocket() { close(); }
    TestSocket(TestSocket&& other) noexcept : handle_(std::exchange(other.handle_, kNone)) {}
    TestSocket& operator=(TestSocket&& other) noexcept {
        if (this != &other) {
            close();
            handle_ = std::exchange(other.handle_, kNone);
        }
        return *this;
    }
    TestSocket(const TestSocket&) = delete;
    TestSocket& operator=(const TestSocket&) = delete;

    // A TCP socket over IPv4, not inherited by child processes; throws
    // std::runtime_error.
    static TestSocket open_tcp();
    // A socket listening on 127.0.0.1 at a port the system chose.
    static TestSocket listen_on_loopback(int backlog);

    bool is_open() const { return handle_ != kNone; }
    Handle handle() const { return handle_; }

    // Bounds every later blocking receive and send.
    void set_timeouts(std::chrono::milliseconds timeout) const;
    void set_no_delay() const;
    // Closing then sends a reset instead of a FIN.
    void set_linger_zero() const;
    // Connects from 127.0.0.<last_byte> of the loopback net (any port), the
    // whole 127.0.0.0/8 being local on Linux and under Wine; throws
    // std::runtime_error with the system's text when the bind fails.
    void bind_loopback_source(unsigned char last_byte) const;
    // Throws std::runtime_error with the system's text when refused.
    void connect_loopback(std::uint16_t port) const;
    std::uint16_t local_port() const;
    // False when the time ran out (an interrupted wait counts as one).
    bool wait_readable(std::chrono::milliseconds within) const;
    // An accepted client, not open when accepting failed.
    TestSocket accept() const;

    // Throws std::runtime_error on failures other than a reset.
    Received receive(char* into, std::size_t n) const;
    // The count sent (never raising SIGPIPE), or 0 when the peer is gone or
    // the send failed.
    std::size_t send_some(const char* bytes, std::size_t n) const;
    // Sends every byte; false when the peer is gone or a send failed.
    bool send_all(std::string_view bytes) const {
        while (!bytes.empty()) {
            const std::size_t sent = send_some(bytes.data(), bytes.size());
            if (sent == 0) return false;
            bytes.remove_prefix(sent);
        }
        return true;
    }
    void shutdown_send() const;
    void close();

private:
    Handle handle_ = kNone;
};

// The system's text of the last socket call's failure, prefixed by `what`.
std::string socket_failure_text(const char* what);

}  // namespace filesend::test_support
