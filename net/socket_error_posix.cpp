/*
 * Builds the SocketError for an errno, pairing the raw value with a message in Winsock numbering.
 * message_for looks the errno up in a fixed table and falls back to system_text when there is no
 * entry. The two predicates test the raw errno kept in the error, not the number shown in its
 * message.
 */
#include "net/socket_error.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unordered_map>

namespace filesend {
namespace {

// The number is what the message shows; the text points to a string literal, so nothing has to
// free it.
struct Entry {
    int number;
    const char* text;
};

// The table is built once, on the first call, which the language makes thread-safe, and is only
// read afterwards. Keys must differ: a second entry for the same errno would be dropped silently.
// On Linux EAGAIN equals EWOULDBLOCK, so it finds 10035 without an entry of its own.
const std::unordered_map<int, Entry>& mapped_errors() {
    static const std::unordered_map<int, Entry> table = {
        {EINTR, {10004, "Interrupted system call."}},
        {EBADF, {10009, "Bad file number."}},
        {EACCES, {10013, "Access denied."}},
        {EFAULT, {10014, "Bad address."}},
        {EINVAL, {10022, "Invalid argument."}},
        {EMFILE, {10024, "Too many open files."}},
        {EWOULDBLOCK, {10035, "Operation would block. "}},
        {EINPROGRESS, {10036, "Operation now in progress."}},
        {EALREADY, {10037, "Operation already in progress."}},
        {ENOTSOCK, {10038, "Socket operation on non-socket."}},
        {EDESTADDRREQ, {10039, "Destination address required."}},
        {EMSGSIZE, {10040, "Message too long."}},
        {EPROTOTYPE, {10041, "Protocol wrong type for socket."}},
        {ENOPROTOOPT, {10042, "Bad protocol option."}},
        {EPROTONOSUPPORT, {10043, "Protocol not supported."}},
        {ESOCKTNOSUPPORT, {10044, "Socket type not supported."}},
        {EOPNOTSUPP, {10045, "Operation not supported on socket."}},
        {EPFNOSUPPORT, {10046, "Protocol family not supported."}},
        {EAFNOSUPPORT, {10047, "Address family not supported by protocol family."}},
        {EADDRINUSE, {10048, "Address already in use."}},
        {EADDRNOTAVAIL, {10049, "Cannot assign requested address."}},
        {ENETDOWN, {10050, "Network is down."}},
        {ENETUNREACH, {10051, "Network is unreachable."}},
        {ENETRESET, {10052, "Net dropped connection or reset."}},
        {ECONNABORTED, {10053, "Software caused connection abort."}},
        {ECONNRESET, {10054, "Connection reset by peer."}},
        {ENOBUFS, {10055, "No buffer space available."}},
        {EISCONN, {10056, "Socket is already connected."}},
        {ENOTCONN, {10057, "Socket is not connected."}},
        // A send after the peer or this side shut the stream down.
        {EPIPE, {10058, "Cannot send or receive after socket is closed."}},
        {ESHUTDOWN, {10058, "Cannot send or receive after socket is closed."}},
        {ETOOMANYREFS, {10059, "Too many references, cannot splice."}},
        {ETIMEDOUT, {10060, "Connection timed out."}},
        {ECONNREFUSED, {10061, "Connection refused."}},
        {ELOOP, {10062, "Too many levels of symbolic links."}},
        {ENAMETOOLONG, {10063, "File name too long."}},
        {EHOSTDOWN, {10064, "Host is down."}},
        {EHOSTUNREACH, {10065, "No route to host."}},
        {ENOTEMPTY, {10066, "Directory not empty"}},
    };
    return table;
}

// Relies on the GNU strerror_r, which returns a char pointer; the POSIX variant returns an int and
// would not compile here. The returned string is a copy, made before buffer goes away.
std::string system_text(int errno_value) {
    char buffer[256];
    // The GNU strerror_r may return a static string instead of filling buffer.
    return strerror_r(errno_value, buffer, sizeof buffer);
}

// ECONNRESET gives "Socket Error # 10054", a line break and "Connection reset by peer."; ENOENT,
// which has no entry, keeps its own number 2 and gets the system's text.
std::string message_for(int errno_value) {
    const auto& table = mapped_errors();
    const auto found = table.find(errno_value);
    const bool mapped = found != table.end();
    // Ample room: 15 characters of prefix, at most 11 for an int, the line break and the
    // terminator make 29.
    char head[48];
    std::snprintf(head, sizeof head, "Socket Error # %d\r\n",
                  mapped ? found->second.number : errno_value);
    return head + (mapped ? std::string(found->second.text) : system_text(errno_value));
}

}  // namespace

SocketError socket_error(int errno_value) { return {errno_value, message_for(errno_value)}; }

bool connection_broken(const SocketError& error) {
    return error.errno_value() == ECONNABORTED || error.errno_value() == ECONNRESET;
}

// Both values show as 10058, so the shown number could not tell them apart; the raw errno can.
bool stream_shut_down(const SocketError& error) {
    return error.errno_value() == EPIPE || error.errno_value() == ESHUTDOWN;
}

}  // namespace filesend
