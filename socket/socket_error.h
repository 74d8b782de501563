#pragma once
// Socket failures keep the platform's error number (errno on POSIX, the
// WSAGetLastError code on Windows) for the program's decisions and show users
// the numbering and wording they know (10053, 10054, ...). The questions the
// program asks of an error are answered here, per platform
// (socket_error_posix.cpp, socket_error_windows.cpp).

#include "base/error.h"
#include "socket/winsock_start.h"

namespace filesend {

// A failed socket call. The program decides by the platform's errno; the
// message, "Socket Error # %d\r\n%s", shows the number and text that users
// of the program know for it (10053, 10054, ...), built once where the error
// is made.
class SocketError : public Error {
public:
    SocketError(int errno_value, const std::string& message)
        : Error("SocketError", message), errno_value_(errno_value) {}
    int errno_value() const noexcept { return errno_value_; }

private:
    int errno_value_;
};

// The error for a failed socket call whose platform error number is given.
// A number with a counterpart in the users' numbering shows that number and
// text; any other keeps its own number and the system's text. (Windows' own
// numbers are the users' numbering.)
SocketError socket_error(int errno_value);

// Starts Winsock before the first socket call (see
// socket/winsock_start.h; nothing to start on POSIX); throws SocketError when
// it cannot.
inline void start_winsock() {
    if (const int error = start_winsock_once(); error != 0) throw socket_error(error);
}

// The peer or the network ended the connection under a receive or send
// (ECONNABORTED, ECONNRESET).
bool connection_broken(const SocketError& error);
// A send or receive after the stream was shut down (EPIPE, ESHUTDOWN).
bool stream_shut_down(const SocketError& error);
// The connection was aborted on this side (10053).
bool connection_aborted(const SocketError& error);
// The address and port are taken by another socket (10048).
bool address_in_use(const SocketError& error);
// A receive waited out the timeout set on its socket (set_receive_timeout).
bool receive_timed_out(const SocketError& error);
// An accept failed because the listening socket was shut down or closed; any
// other accept failure concerns one client only.
bool listening_socket_gone(const SocketError& error);
// An accept failed for want of descriptors or memory: the pending client stays
// queued and the socket stays readable, so trying again at once would spin.
bool out_of_resources(const SocketError& error);

}  // namespace filesend
