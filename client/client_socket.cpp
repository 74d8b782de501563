#include "client/client_socket.h"

#include "base/system_error_text.h"
#include "client/fetch_error.h"
#include "socket/socket_error.h"

namespace filesend {
namespace {

Socket connected(const std::string& host, std::uint16_t port,
                 std::chrono::milliseconds connect_timeout, const ConnectStopped& stopped) {
    try {
        return connect_tcp_ipv4(host, port, connect_timeout, stopped);
    } catch (const ConnectFailed& failed) {
        throw FetchConnectFailed(failed.what(), failed.reason());
    }
}

FetchError failure(const std::string& what, const SocketError& error) {
    return FetchError(what + ": " + system_error_text(error.errno_value()));
}

}  // namespace

ClientSocket::ClientSocket(const std::string& host, std::uint16_t port,
                           std::chrono::milliseconds connect_timeout, const ConnectStopped& stopped)
    : socket_(connected(host, port, connect_timeout, stopped)) {}

void ClientSocket::send_all(std::string_view bytes) {
    try {
        socket_.send_all(bytes);
    } catch (const SocketError& error) {
        throw failure("Sending to the server failed", error);
    }
}

std::size_t ClientSocket::receive(std::span<char> into) {
    try {
        return socket_.receive(into);
    } catch (const SocketError& error) {
        if (receive_timed_out(error)) {
            throw FetchTimeout("No data from the server for " +
                               std::to_string(receive_timeout_.count()) + " ms");
        }
        throw failure("Receiving from the server failed", error);
    }
}

void ClientSocket::set_receive_timeout(std::chrono::milliseconds timeout) {
    try {
        socket_.set_receive_timeout(timeout);
    } catch (const SocketError& error) {
        throw failure("Cannot set the receive timeout", error);
    }
    receive_timeout_ = timeout;
}

}  // namespace filesend
