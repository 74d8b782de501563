#pragma once
// The thin socket layer under the server and the receiving side: every
// platform socket call of the programs is made here (connecting in
// connect.h). Failures leave as SocketError (see socket_error.h).

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "base/unique_handle.h"

namespace filesend {

// The system's handle of a socket: a descriptor on POSIX, a SOCKET on
// Windows. Both fit, and both systems' "no socket" is -1 here.
using NativeSocket = std::intptr_t;

// How the owner of a socket closes it: the sending direction is shut down,
// then the socket closed; a failing shutdown does not stop the close. Each
// platform's file (socket_posix.cpp, socket_windows.cpp) makes the calls.
struct SocketTraits : IntegerHandleTraits {
    static void close(NativeSocket handle) noexcept;
};

class Socket {
public:
    Socket() = default;
    // Takes the handle over; it is closed with this object.
    explicit Socket(NativeSocket handle) : handle_(handle) {}

    // A TCP socket over IPv4, not inherited by child processes; throws
    // SocketError.
    static Socket open_tcp_ipv4();

    bool is_open() const { return handle_.valid(); }
    NativeSocket native_handle() const { return handle_.get(); }

    // Lets a restart bind its port while connections of the last run still
    // linger, yet still fails while another socket listens there.
    void set_reuse_address();
    // Every reply already leaves in one write; Nagle's algorithm only delays.
    void set_no_delay() const;
    // Binds to the IPv4 address, in network byte order (INADDR_ANY: every
    // interface), and the port (0: the system chooses).
    void bind(std::uint32_t address, std::uint16_t port);
    void listen(int backlog);
    // The system's longest queue of clients waiting to be accepted
    // (SOMAXCONN); the system may cut it to a limit of its own.
    static int longest_listen_queue();
    // What the socket is bound to; the address in network byte order.
    std::uint32_t local_address() const;
    std::uint16_t local_port() const;

    // A receive that waits this long for a byte fails with an error that
    // receive_timed_out() tells (see socket_error.h); 0 waits without limit.
    void set_receive_timeout(std::chrono::milliseconds timeout) const;

    // Waits until readable; timeout_ms < 0 waits without limit. False when
    // the time ran out. An interrupted wait counts as a wait that timed out.
    bool wait_readable(int timeout_ms) const;
    // Accepts one client and, when asked, tells where it connects from:
    // "a.b.c.d:port", and its IPv4 address in network byte order. Throws
    // SocketError.
    Socket accept(std::string* peer_address = nullptr, std::uint32_t* peer_ipv4 = nullptr) const;

    // Receives up to buffer.size() bytes; 0 means the peer ended its stream.
    std::size_t receive(std::span<char> buffer) const;
    // Sends every byte, continuing partial sends; never raises SIGPIPE.
    // more_follows lets the kernel hold the tail back to fill a segment with
    // the next write, until push_pending() or a write without it. `sent`
    // counts the bytes that went, those before a failure too.
    void send_all(std::span<const char> bytes, bool more_follows, std::size_t& sent) const;
    void send_all(std::span<const char> bytes, bool more_follows = false) const {
        std::size_t sent = 0;
        send_all(bytes, more_follows, sent);
    }
    // Sends what more_follows held back, now.
    void push_pending() const;

    // Wakes every blocked call on this socket from another thread without
    // releasing the handle, which its owner may still use: a handle closed
    // under another thread could be reused by a new socket before that thread
    // notices. Every later receive, send or accept on it fails or returns at
    // once.
    void shutdown_both() const { shutdown_both(native_handle()); }
    // The same for a handle that its owner holds elsewhere (the receiving
    // side's stop, on another thread). On POSIX a plain shutdown, safe in a
    // signal handler.
    static void shutdown_both(NativeSocket handle);
    // Shuts down the sending direction, then closes (see SocketTraits); the
    // destructor does the same.
    void close() { handle_.reset(); }

private:
    UniqueHandle<SocketTraits> handle_;
};

}  // namespace filesend
