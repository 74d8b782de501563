#include "net/listening_socket.h"

#include "core/errors.h"
#include "socket/socket_error.h"

namespace filesend {
namespace {

[[noreturn]] void fail_address_in_use() { throw BindFailed(); }

}  // namespace

Socket open_listening_socket(std::uint32_t address, std::uint16_t port) {
    Socket socket;
    try {
        socket = Socket::open_tcp_ipv4();
    } catch (const SocketError&) {
        throw SocketUnavailable();
    }
    socket.set_reuse_address();
    try {
        socket.bind(address, port);
        // With address reuse on, a socket that holds the port without
        // listening yet shows up here rather than at the bind.
        socket.listen(Socket::longest_listen_queue());
    } catch (const SocketError& error) {
        if (address_in_use(error)) fail_address_in_use();
        throw;
    }
    return socket;
}

}  // namespace filesend
