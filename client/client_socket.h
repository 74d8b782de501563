#pragma once
// A connected IPv4 TCP socket of the receiving side; each platform's file
// (client_socket_posix.cpp, client_socket_windows.cpp) makes its calls.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "base/unique_handle.h"

namespace filesend {

// The system's handle of a connected socket (a descriptor on POSIX, a SOCKET
// on Windows; both systems' "no socket" is -1 here), closed by each
// platform's file.
struct ClientSocketTraits : IntegerHandleTraits {
    static void close(std::intptr_t handle) noexcept;
};

// Asked every kConnectStopCheck while a connect waits for the other side:
// true gives the connect up at once. Empty: the connect is never given up.
using ConnectStopped = std::function<bool()>;
inline constexpr std::chrono::milliseconds kConnectStopCheck{50};

class ClientSocket {
public:
    // Resolves host as IPv4, connects and turns Nagle's algorithm off, since
    // every request is a few bytes the server is waiting for. Each address
    // tried gets at most `connect_timeout` (0: the system's own limit, which
    // is minutes when nothing answers). Throws FetchError; FetchConnectFailed
    // of reason other when `stopped` gave the connect up.
    ClientSocket(const std::string& host, std::uint16_t port,
                 std::chrono::milliseconds connect_timeout = std::chrono::milliseconds{0},
                 const ConnectStopped& stopped = {});

    // Sends every byte, continuing after partial sends. Throws FetchError.
    void send_all(std::string_view bytes);
    // Receives up to into.size() bytes; 0 means the peer ended its stream.
    // Throws FetchTimeout when the receive timeout ran out, FetchError otherwise.
    std::size_t receive(std::span<char> into);
    // 0 waits without limit.
    void set_receive_timeout(std::chrono::milliseconds timeout);

    ClientSocket(ClientSocket&&) noexcept = default;
    ClientSocket& operator=(ClientSocket&&) = delete;

    // The system's handle of the socket (a descriptor on POSIX, a SOCKET on
    // Windows), for shutting it down from elsewhere.
    std::intptr_t native_handle() const { return handle_.get(); }

private:
    UniqueHandle<ClientSocketTraits> handle_;
    std::chrono::milliseconds receive_timeout_{0};
};

}  // namespace filesend
