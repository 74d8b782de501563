/*
 * Turns the socket layer's failures into FetchError and its kinds. The constructor connects
 * through a helper that translates ConnectFailed, while sending, receiving and setting the timeout
 * forward to socket_ and catch SocketError. The timeout that receive() quotes in its message is
 * the one set_receive_timeout() last stored.
 */
#include "client/client_socket.h"

#include "base/system_error_text.h"
#include "client/fetch_error.h"
#include "socket/socket_error.h"

namespace filesend {
namespace {

// Gives the initializer of socket_ a place for its try block; the text and the reason pass over
// unchanged.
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

// A send or receive that failed because the server ended the connection is
// told apart, so that the receiving side can treat it as the server's end.
[[noreturn]] void throw_failure(const std::string& what, const SocketError& error) {
    if (connection_broken(error) || stream_shut_down(error)) {
        // The reason also travels apart from the full message, so that a catcher can put it into a
        // sentence of its own, as FetchClient::begin() does.
        const std::string reason = system_error_text(error.errno_value());
        throw FetchPeerGone(what + ": " + reason, reason);
    }
    throw failure(what, error);
}

}  // namespace

ClientSocket::ClientSocket(const std::string& host, std::uint16_t port,
                           std::chrono::milliseconds connect_timeout, const ConnectStopped& stopped)
    : socket_(connected(host, port, connect_timeout, stopped)) {}

void ClientSocket::send_all(std::string_view bytes) {
    try {
        socket_.send_all(bytes);
    } catch (const SocketError& error) {
        throw_failure("Sending to the server failed", error);
    }
}

std::size_t ClientSocket::receive(std::span<char> into) {
    try {
        return socket_.receive(into);
    } catch (const SocketError& error) {
        // Asked first, since throw_failure has no case for a timeout.
        if (receive_timed_out(error)) {
            throw FetchTimeout("No data from the server for " +
                               std::to_string(receive_timeout_.count()) + " ms");
        }
        throw_failure("Receiving from the server failed", error);
    }
}

void ClientSocket::set_receive_timeout(std::chrono::milliseconds timeout) {
    try {
        socket_.set_receive_timeout(timeout);
    } catch (const SocketError& error) {
        throw failure("Cannot set the receive timeout", error);
    }
    // Stored after the call succeeded, so that a refused value never shows up in a timeout
    // message.
    receive_timeout_ = timeout;
}

}  // namespace filesend
