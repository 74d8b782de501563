/*
 * Builds the errors of failed POSIX socket calls and answers the program's questions about them.
 * Two numberings meet here: message_for translates an errno through mapped_errors for the text
 * shown to users, while the SocketError keeps the untranslated errno. The question functions
 * therefore compare with errno constants, not with the numbers in the message.
 */
#include <cerrno>
#include <cstdio>
#include <unordered_map>

#include "base/system_error_text.h"
#include "socket/socket_error.h"
#include "socket/socket_error_texts.h"

namespace filesend {
namespace {

// The users' number for each errno that has a counterpart among them.
const std::unordered_map<int, int>& mapped_errors() {
    // Built on the first call and then shared; the language makes that first initialization safe
    // between threads. Each number on the right needs a text in socket_error_text, since
    // message_for makes a std::string of it without a null check.
    static const std::unordered_map<int, int> table = {
        {EINTR, 10004},
        {EBADF, 10009},
        {EACCES, 10013},
        {EFAULT, 10014},
        {EINVAL, 10022},
        {EMFILE, 10024},
        {EWOULDBLOCK, 10035},
        {EINPROGRESS, 10036},
        {EALREADY, 10037},
        {ENOTSOCK, 10038},
        {EDESTADDRREQ, 10039},
        {EMSGSIZE, 10040},
        {EPROTOTYPE, 10041},
        {ENOPROTOOPT, 10042},
        {EPROTONOSUPPORT, 10043},
        {ESOCKTNOSUPPORT, 10044},
        {EOPNOTSUPP, 10045},
        {EPFNOSUPPORT, 10046},
        {EAFNOSUPPORT, 10047},
        {EADDRINUSE, 10048},
        {EADDRNOTAVAIL, 10049},
        {ENETDOWN, 10050},
        {ENETUNREACH, 10051},
        {ENETRESET, 10052},
        {ECONNABORTED, 10053},
        {ECONNRESET, 10054},
        {ENOBUFS, 10055},
        {EISCONN, 10056},
        {ENOTCONN, 10057},
        // A send after the peer or this side shut the stream down.
        {EPIPE, 10058},
        {ESHUTDOWN, 10058},
        {ETOOMANYREFS, 10059},
        {ETIMEDOUT, 10060},
        {ECONNREFUSED, 10061},
        {ELOOP, 10062},
        {ENAMETOOLONG, 10063},
        {EHOSTDOWN, 10064},
        {EHOSTUNREACH, 10065},
        {ENOTEMPTY, 10066},
    };
    return table;
}

// ECONNRESET gives "Socket Error # 10054" and the users' text; ENOMEM is not in the table, so it
// keeps its own number and the system's text. The head takes at most 28 characters, even with an
// eleven-character number, so it fits the buffer.
std::string message_for(int errno_value) {
    const auto& table = mapped_errors();
    const auto found = table.find(errno_value);
    const bool mapped = found != table.end();
    char head[48];
    std::snprintf(head, sizeof head, "Socket Error # %d\r\n", mapped ? found->second : errno_value);
    return head + (mapped ? std::string(socket_error_text(found->second))
                          : system_error_text(errno_value));
}

}  // namespace

SocketError socket_error(int errno_value) { return {errno_value, message_for(errno_value)}; }

bool connection_broken(const SocketError& error) {
    return error.errno_value() == ECONNABORTED || error.errno_value() == ECONNRESET;
}

bool stream_shut_down(const SocketError& error) {
    return error.errno_value() == EPIPE || error.errno_value() == ESHUTDOWN;
}

bool connection_aborted(const SocketError& error) { return error.errno_value() == ECONNABORTED; }

bool address_in_use(const SocketError& error) { return error.errno_value() == EADDRINUSE; }

// SO_RCVTIMEO runs out as a receive that would block.
bool receive_timed_out(const SocketError& error) {
    // POSIX allows these two to be different numbers, though on Linux they are the same.
    return error.errno_value() == EAGAIN || error.errno_value() == EWOULDBLOCK;
}

// A shut-down listening socket fails its accepts with EINVAL on Linux.
bool listening_socket_gone(const SocketError& error) {
    const int errno_value = error.errno_value();
    return errno_value == ENOTSOCK || errno_value == EBADF || errno_value == EINVAL;
}

bool out_of_resources(const SocketError& error) {
    const int errno_value = error.errno_value();
    // EMFILE is the limit of this process, ENFILE that of the whole system; the other two report a
    // lack of memory or buffers.
    return errno_value == EMFILE || errno_value == ENFILE || errno_value == ENOBUFS ||
           errno_value == ENOMEM;
}

}  // namespace filesend
