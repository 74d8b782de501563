#include <windows.h>
#include <winsock2.h>

#include <cstdio>
#include <string>

#include "base/system_error_text.h"
#include "socket/socket_error.h"
#include "socket/socket_error_texts.h"

namespace filesend {
namespace {

// Windows' numbers are the users' own; a number without a text of theirs
// (one that is not a socket error, such as a cancelled call's) shows the
// system's.
std::string message_for(int code) {
    char head[48];
    std::snprintf(head, sizeof head, "Socket Error # %d\r\n", code);
    const char* text = socket_error_text(code);
    return head + (text != nullptr ? std::string(text) : system_error_text(code));
}

}  // namespace

SocketError socket_error(int code) { return {code, message_for(code)}; }

bool connection_broken(const SocketError& error) {
    return error.errno_value() == WSAECONNABORTED || error.errno_value() == WSAECONNRESET;
}

bool stream_shut_down(const SocketError& error) { return error.errno_value() == WSAESHUTDOWN; }

bool connection_aborted(const SocketError& error) { return error.errno_value() == WSAECONNABORTED; }

bool address_in_use(const SocketError& error) { return error.errno_value() == WSAEADDRINUSE; }

bool receive_timed_out(const SocketError& error) { return error.errno_value() == WSAETIMEDOUT; }

// A stop cancels a blocked accept (Windows reports the cancelled call as
// interrupted, Wine as an aborted operation) or finds the socket closed.
bool listening_socket_gone(const SocketError& error) {
    const int code = error.errno_value();
    return code == WSAENOTSOCK || code == WSAEINVAL || code == WSAEINTR ||
           code == ERROR_OPERATION_ABORTED;
}

bool out_of_resources(const SocketError& error) {
    const int code = error.errno_value();
    return code == WSAEMFILE || code == WSAENOBUFS;
}

}  // namespace filesend
