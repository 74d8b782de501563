#pragma once
// Socket failures keep the platform's errno for the program's decisions and
// show users the numbering and wording they know (10053, 10054, ...).

#include "core/errors.h"

namespace filesend {

// The error for a failed socket call whose errno is given. An errno with a
// counterpart in the users' numbering shows that number and text; any other
// keeps its own number and the system's text.
SocketError socket_error(int errno_value);

// The peer or the network ended the connection under a receive or send
// (ECONNABORTED, ECONNRESET).
bool connection_broken(const SocketError& error);
// A send or receive after the stream was shut down (EPIPE, ESHUTDOWN).
bool stream_shut_down(const SocketError& error);

}  // namespace filesend
