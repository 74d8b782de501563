#pragma once
// The socket a server start listens on.

#include <cstdint>

#include "socket/socket.h"

namespace filesend {

// A socket bound to the IPv4 address (network byte order) and port (0: the
// system chooses) that listens with the system's longest queue: a burst of
// clients connecting at once waits in that queue for the listener, where a
// short one would drop their handshakes and leave them to retry for seconds.
// BindFailed when another socket holds the port, SocketUnavailable when no
// socket can be made, SocketError otherwise.
Socket open_listening_socket(std::uint32_t address, std::uint16_t port);

}  // namespace filesend
