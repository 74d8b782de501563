#include "net/server_connection.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "core/errors.h"
#include "tests/net/loopback_pair.h"

namespace filesend {
namespace {

using namespace std::chrono_literals;
using test_support::LoopbackClient;

constexpr auto kMaxLine = static_cast<std::size_t>(kMaxLineLength);

struct ConnectionFixture {
    // A read that wrongly waits for more bytes fails after this long with a
    // socket error instead of hanging the test.
    static constexpr auto kStallLimit = 1500ms;

    ConnectionFixture() : ConnectionFixture(test_support::make_loopback_pair(kStallLimit)) {}
    explicit ConnectionFixture(test_support::LoopbackPair pair)
        : client(std::move(pair.client)), connection(std::move(pair.accepted)) {}

    LoopbackClient client;
    ServerConnection connection;
};

TEST(ServerConnectionTest, LinesArrivingTogetherAreCutFromOneReceiveInOrder) {
    ConnectionFixture f;
    f.client.send("BEGIN\r\n0\nx\r\r\n\r\nlast\n");
    // Each read after the first must come from the buffer: another receive
    // would stall and fail with the socket's timeout.
    std::vector<std::string> lines;
    for (int i = 0; i < 5; ++i) lines.push_back(f.connection.read_line());
    EXPECT_EQ(lines, (std::vector<std::string>{"BEGIN", "0", "x\r", "", "last"}));
}

TEST(ServerConnectionTest, BytesAfterALineWaitForTheNextRead) {
    ConnectionFixture f;
    f.client.send("BEG");
    f.client.send("IN\r\n12");
    EXPECT_EQ(f.connection.read_line(), "BEGIN");
    f.client.send("3\r\n");
    EXPECT_EQ(f.connection.read_line(), "123");
}

TEST(ServerConnectionTest, LineLengthLimitCountsEveryByteBeforeTheLineFeed) {
    struct Case {
        const char* name;
        std::string bytes;
        bool accepted;
    };
    const std::string longest(kMaxLine, '7');
    const Case cases[] = {
        {"longest line", longest + "\n", true},
        {"longest line with CR LF", longest + "\r\n", false},
        {"one byte too long", longest + "7\n", false},
        {"too long and no line feed yet", longest + "7", false},
        {"CR as byte 16385 and no line feed yet", longest + "\r", false},
        {"far too long in one burst", std::string(3 * kMaxLine, 'a'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConnectionFixture f;
        f.client.send(c.bytes);
        if (c.accepted) {
            EXPECT_EQ(f.connection.read_line(), longest);
        } else {
            try {
                f.connection.read_line();
                ADD_FAILURE() << "the line was accepted";
            } catch (const LineTooLong& error) {
                EXPECT_STREQ(error.what(), "Max line length exceeded.");
            }
        }
    }
}

TEST(ServerConnectionTest, LongestLineMayArriveInPieces) {
    ConnectionFixture f;
    const std::string longest(kMaxLine, 'q');
    f.client.send(longest.substr(0, 10000));
    f.client.send(longest.substr(10000));
    f.client.send("\nnext\n");
    EXPECT_EQ(f.connection.read_line(), longest);
    EXPECT_EQ(f.connection.read_line(), "next");
}

TEST(ServerConnectionTest, EndOfStreamGivesBufferedLinesThenDropsThePartialOne) {
    ConnectionFixture f;
    f.client.send("whole\npartial");
    f.client.shutdown_send();
    EXPECT_EQ(f.connection.read_line(), "whole");
    try {
        f.connection.read_line();
        ADD_FAILURE() << "a partial line was returned";
    } catch (const ConnectionClosed& error) {
        EXPECT_STREQ(error.what(), "Connection Closed Gracefully.");
    }
    EXPECT_TRUE(f.connection.end_of_stream_seen());
}

TEST(ServerConnectionTest, EachReplyLeavesInOneWriteWithItsExactBytes) {
    ConnectionFixture f;
    std::string chunk(40000, '\0');
    for (std::size_t i = 0; i < chunk.size(); ++i) chunk[i] = static_cast<char>(i * 7);
    f.connection.write_line("70000|a.bin");
    f.connection.write_bytes(chunk);
    f.connection.write_line("");
    test_support::ReadResult got = f.client.receive(13 + chunk.size() + 2);
    EXPECT_EQ(got.bytes, "70000|a.bin\r\n" + chunk + "\r\n");
}

TEST(ServerConnectionTest, SendBufferIsOneFixedChunkBuffer) {
    ConnectionFixture f;
    std::span<char> first = f.connection.send_buffer();
    EXPECT_EQ(first.size(), static_cast<std::size_t>(kMaxChunkSize));
    EXPECT_EQ(f.connection.send_buffer().data(), first.data());
}

TEST(ServerConnectionTest, WriteToAResetPeerFailsAndClosesWithoutKillingTheProcess) {
    ConnectionFixture f;
    f.client.reset();
    std::string chunk(static_cast<std::size_t>(kMaxChunkSize), 'z');
    // The first send may still be taken by the system before the reset is
    // known; within a few the failure must come.
    int errno_value = 0;
    for (int attempt = 0; attempt < 50 && errno_value == 0; ++attempt) {
        try {
            f.connection.write_bytes(chunk);
            std::this_thread::sleep_for(10ms);
        } catch (const SocketError& error) {
            errno_value = error.errno_value();
        }
    }
    EXPECT_TRUE(errno_value == ECONNRESET || errno_value == EPIPE) << errno_value;
    EXPECT_FALSE(f.connection.connected());
    EXPECT_THROW(f.connection.write_line("again"), ConnectionClosed);
}

TEST(ServerConnectionTest, WakeFromAnotherThreadEndsABlockedRead) {
    // No receive timeout here: only the wake can end this read.
    ConnectionFixture f(test_support::make_loopback_pair(0ms));
    std::jthread waker([&] {
        std::this_thread::sleep_for(100ms);
        f.connection.wake();
    });
    EXPECT_THROW(f.connection.read_line(), ConnectionClosed);
    EXPECT_TRUE(f.client.ends_silently(2s));
}

}  // namespace
}  // namespace filesend
