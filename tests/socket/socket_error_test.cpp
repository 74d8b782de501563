/*
 * Checks how an errno becomes a socket error: the message pairs a Winsock-style number with a
 * text, while errno_value() keeps the errno passed in. The first two tests compare messages, with
 * and without a counterpart number. The last passes errors to the predicates callers branch on.
 */
#include "socket/socket_error.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <string>

#include "base/system_error_text.h"

namespace filesend {
namespace {

TEST(SocketErrorTest, MessagesShowTheReportedNumberAndTextAndTheErrnoIsKept) {
    struct Row {
        int errno_value;
        const char* message;
    };
    // EPIPE and ESHUTDOWN share one message, so the errno can't be told from the text. The texts
    // must match to the byte, including the space that ends the EAGAIN one.
    const Row rows[] = {
        {ECONNABORTED, "Socket Error # 10053\r\nSoftware caused connection abort."},
        {ECONNRESET, "Socket Error # 10054\r\nConnection reset by peer."},
        {EPIPE, "Socket Error # 10058\r\nCannot send or receive after socket is closed."},
        {ESHUTDOWN, "Socket Error # 10058\r\nCannot send or receive after socket is closed."},
        {EADDRINUSE, "Socket Error # 10048\r\nAddress already in use."},
        {EACCES, "Socket Error # 10013\r\nAccess denied."},
        {EAGAIN, "Socket Error # 10035\r\nOperation would block. "},
        {ENOTEMPTY, "Socket Error # 10066\r\nDirectory not empty"},
        {EAFNOSUPPORT, "Socket Error # 10047\r\nAddress family not supported by protocol family."},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.errno_value);
        SocketError error = socket_error(row.errno_value);
        EXPECT_STREQ(error.what(), row.message);
        EXPECT_EQ(error.errno_value(), row.errno_value);
    }
}

// ENOENT has no row of its own, so its own number follows the '#', and system_error_text supplies
// the text.
TEST(SocketErrorTest, AnErrnoWithoutCounterpartKeepsItsNumberAndSystemText) {
    SocketError error = socket_error(ENOENT);
    EXPECT_EQ(error.errno_value(), ENOENT);
    EXPECT_EQ(std::string(error.what()),
              "Socket Error # " + std::to_string(ENOENT) + "\r\n" + system_error_text(ENOENT));
}

TEST(SocketErrorTest, TellsTheKindsTheProgramsActOn) {
    EXPECT_TRUE(connection_broken(socket_error(ECONNRESET)));
    // A reset counts as a broken connection, but EPIPE only as a stream shut down.
    EXPECT_FALSE(connection_broken(socket_error(EPIPE)));
    EXPECT_TRUE(stream_shut_down(socket_error(EPIPE)));
    EXPECT_TRUE(receive_timed_out(socket_error(EAGAIN)));
    EXPECT_FALSE(receive_timed_out(socket_error(ECONNRESET)));
}

}  // namespace
}  // namespace filesend
