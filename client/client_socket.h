#pragma once
// The receiving side's connection: the socket layer's socket, connected by
// connect_tcp_ipv4, its failures told as the receiving side's (FetchError
// and its kinds) with the system's own texts.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "socket/connect.h"
#include "socket/socket.h"

namespace filesend {

class ClientSocket {
public:
    // Connects as connect_tcp_ipv4 does (see socket/connect.h); throws
    // FetchConnectFailed.
    ClientSocket(const std::string& host, std::uint16_t port,
                 std::chrono::milliseconds connect_timeout = std::chrono::milliseconds{0},
                 const ConnectStopped& stopped = {});

    // Sends every byte, continuing after partial sends. Throws FetchPeerGone
    // when the server ended the connection (a reset, a broken pipe),
    // FetchError otherwise.
    void send_all(std::string_view bytes);
    // Receives up to into.size() bytes; 0 means the peer ended its stream
    // (or the socket was shut down). Throws FetchTimeout when the receive
    // timeout ran out, FetchPeerGone when the server ended the connection
    // with a reset, FetchError otherwise.
    std::size_t receive(std::span<char> into);
    // 0 waits without limit.
    void set_receive_timeout(std::chrono::milliseconds timeout);

    // The system's handle of the socket, for shutting it down from elsewhere
    // (Socket::shutdown_both).
    NativeSocket native_handle() const { return socket_.native_handle(); }

private:
    Socket socket_;
    std::chrono::milliseconds receive_timeout_{0};
};

}  // namespace filesend
