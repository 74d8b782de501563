// The socket errors on Winsock: the numbers users see are the system's own,
// and the kinds the programs act on.
#include <gtest/gtest.h>
#include <windows.h>
#include <winsock2.h>

#include <string>

#include "base/system_error_text.h"
#include "socket/socket_error.h"

namespace filesend {
namespace {

// On Winsock the code passed in is itself the number shown: WSAECONNRESET is 10054 and appears as
// 10054, with no mapping from another numbering.
TEST(SocketErrorWindows, ShowsTheSystemsOwnNumbersWithTheKnownTexts) {
    struct Row {
        int code;
        // A std::string, since the last row's text is put together at run time from the system's
        // own; it also makes the EXPECT_EQ on what() compare characters, not pointers.
        std::string message;
    };
    const Row rows[] = {
        {WSAECONNABORTED, "Socket Error # 10053\r\nSoftware caused connection abort."},
        {WSAECONNRESET, "Socket Error # 10054\r\nConnection reset by peer."},
        {WSAESHUTDOWN, "Socket Error # 10058\r\nCannot send or receive after socket is closed."},
        {WSAEADDRINUSE, "Socket Error # 10048\r\nAddress already in use."},
        {WSAEWOULDBLOCK, "Socket Error # 10035\r\nOperation would block. "},
        {WSAENOTEMPTY, "Socket Error # 10066\r\nDirectory not empty"},
        {WSAHOST_NOT_FOUND, "Socket Error # 11001\r\nHost not found."},
        // No socket error: the number and the system's own text.
        {ERROR_OPERATION_ABORTED,
         "Socket Error # 995\r\n" + system_error_text(ERROR_OPERATION_ABORTED)},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.code);
        const SocketError error = socket_error(row.code);
        EXPECT_EQ(error.what(), row.message);
        EXPECT_EQ(error.errno_value(), row.code);
    }
}

// The kinds overlap: WSAECONNABORTED is both broken and aborted, while WSAECONNRESET is broken but
// not aborted. A shutdown is kept apart from both.
TEST(SocketErrorWindows, TellsTheKindsTheServerActsOn) {
    EXPECT_TRUE(connection_broken(socket_error(WSAECONNABORTED)));
    EXPECT_TRUE(connection_broken(socket_error(WSAECONNRESET)));
    EXPECT_FALSE(connection_broken(socket_error(WSAESHUTDOWN)));
    EXPECT_TRUE(stream_shut_down(socket_error(WSAESHUTDOWN)));
    EXPECT_TRUE(connection_aborted(socket_error(WSAECONNABORTED)));
    EXPECT_FALSE(connection_aborted(socket_error(WSAECONNRESET)));
    EXPECT_TRUE(address_in_use(socket_error(WSAEADDRINUSE)));
    // Winsock ends a blocking accept with WSAEINTR when another thread closes the listening
    // socket, so this code stands for the socket being gone.
    EXPECT_TRUE(listening_socket_gone(socket_error(WSAEINTR)));
    EXPECT_FALSE(listening_socket_gone(socket_error(WSAECONNRESET)));
    EXPECT_TRUE(out_of_resources(socket_error(WSAEMFILE)));
    // A receive that runs into its timeout reports WSAETIMEDOUT here, where POSIX systems report
    // EAGAIN.
    EXPECT_TRUE(receive_timed_out(socket_error(WSAETIMEDOUT)));
    EXPECT_FALSE(receive_timed_out(socket_error(WSAECONNRESET)));
}

}  // namespace
}  // namespace filesend
