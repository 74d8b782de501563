#include "net/server_connection.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "core/errors.h"
#include "core/protocol_handler.h"
#include "core/transfer.h"
#include "socket/socket_error.h"
#include "tests/net/loopback_pair.h"
#include "tests/support/temp_dir.h"

namespace filesend {
namespace {

using namespace std::chrono_literals;
using test_support::LoopbackClient;
using test_support::pattern_bytes;

constexpr auto kMaxLine = static_cast<std::size_t>(kMaxLineLength);
constexpr auto kChunk = static_cast<std::size_t>(kMaxChunkSize);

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

// A chunk and a line fail the same way.
TEST(ServerConnectionTest, WriteToAResetPeerFailsAndClosesWithoutKillingTheProcess) {
    const std::string chunk(static_cast<std::size_t>(kMaxChunkSize), 'z');
    struct Case {
        const char* name;
        std::function<void(ServerConnection&)> write;
    };
    const std::vector<Case> cases = {
        {"a chunk", [&](ServerConnection& c) { c.write_bytes(chunk); }},
        {"a line", [&](ServerConnection& c) { c.write_line("100000|a.bin"); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ConnectionFixture f;
        f.client.reset();
        int errno_value = 0;
        // The first send may still be taken by the system before the reset is
        // known; within a few the failure must come.
        for (int attempt = 0; attempt < 50 && errno_value == 0; ++attempt) {
            try {
                c.write(f.connection);
                std::this_thread::sleep_for(10ms);
            } catch (const SocketError& error) {
                errno_value = error.errno_value();
            }
        }
        EXPECT_TRUE(errno_value == ECONNRESET || errno_value == EPIPE) << errno_value;
        EXPECT_FALSE(f.connection.connected());
        EXPECT_THROW(f.connection.write_line("again"), ConnectionClosed);

        // A stop wakes the connection by shutting its socket down: the
        // send after it fails with EPIPE, which must not raise SIGPIPE.
        ConnectionFixture stopped;
        stopped.connection.wake();
        try {
            c.write(stopped.connection);
            ADD_FAILURE() << "a send after the wake went through";
        } catch (const SocketError& error) {
            EXPECT_EQ(error.errno_value(), EPIPE);
        }
        EXPECT_FALSE(stopped.connection.connected());
    }
}

// Requests in flight are answered one after another, each chunk exactly as
// asked; nothing may stay behind when the connection waits for the client.
TEST(ServerConnectionTest, FileBytesLeaveExactlyAsAskedAloneAndInABatch) {
    test_support::TempDir dir;
    const std::int64_t size = 100000;
    Transfer transfer;
    ASSERT_TRUE(transfer.arm(dir.write_pattern_file("a.bin", static_cast<std::size_t>(size))));
    ProtocolHandler handler(transfer, OnEnd::keep_serving);
    auto length_at = [&](std::int64_t offset) {
        return static_cast<std::int32_t>(std::min<std::int64_t>(size - offset, kMaxChunkSize));
    };
    struct Case {
        const char* name;
        std::vector<std::int64_t> offsets;
    };
    const std::vector<Case> cases = {{"one in flight", {7}},
                                     {"a batch", {0, 32768, 65536, 98304, 99999}},
                                     {"one after a batch", {12345}}};
    ConnectionFixture f(test_support::make_loopback_pair(0ms));
    std::size_t lines = 0;
    for (const Case& c : cases) lines += c.offsets.size();
    std::jthread server([&] {
        try {
            for (std::size_t i = 0; i < lines; ++i) handler.serve_request(f.connection);
            f.connection.read_line();
        } catch (const Error&) {
            // The end of the test's stream.
        }
    });
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string request;
        std::string expected;
        for (const std::int64_t offset : c.offsets) {
            request += std::to_string(offset) + "\n";
            expected += pattern_bytes(offset, static_cast<std::size_t>(length_at(offset)));
        }
        f.client.send(request);
        const test_support::ReadResult got = f.client.receive(expected.size());
        EXPECT_TRUE(got.bytes == expected) << got.bytes.size() << " of " << expected.size();
    }
    f.client.shutdown_send();
}

// Runs of every length up to the longest, each sent by the client in one
// write: the connection's buffer grows as runs grow, and every byte leaves
// as asked, each reply counted once.
TEST(ServerConnectionTest, RunsOfGrowingLengthLeaveExactlyAsAsked) {
    test_support::TempDir dir;
    const std::int64_t size = 90 * static_cast<std::int64_t>(kChunk) + 5000;
    Transfer transfer;
    ASSERT_TRUE(transfer.arm(dir.write_pattern_file("a.bin", static_cast<std::size_t>(size))));
    ProtocolHandler handler(transfer, OnEnd::keep_serving);
    const std::vector<std::pair<std::size_t, std::size_t>> runs = {
        {0, 2}, {2, 16}, {18, 64}, {7, 1}, {82, 9}};  // first chunk, chunks; 90 ends the file
    ConnectionFixture f(test_support::make_loopback_pair(0ms));
    std::int32_t lines_answered = 0;
    int calls = 0;
    std::jthread server([&] {
        try {
            for (; calls < 1000; ++calls)
                lines_answered += handler.serve_requests(f.connection).lines;
        } catch (const Error&) {
            // The end of the test's stream.
        }
    });
    std::int32_t lines = 0;
    std::uint64_t expected_total = 0;
    for (const auto& [first, count] : runs) {
        SCOPED_TRACE(first);
        std::string request;
        for (std::size_t chunk = first; chunk < first + count; ++chunk) {
            request += std::to_string(chunk * kChunk) + "\n";
        }
        const auto offset = static_cast<std::int64_t>(first * kChunk);
        const auto length = static_cast<std::size_t>(
            std::min<std::int64_t>(size - offset, static_cast<std::int64_t>(count * kChunk)));
        const std::string expected = pattern_bytes(offset, length);
        f.client.send(request);
        const test_support::ReadResult got = f.client.receive(expected.size());
        EXPECT_TRUE(got.bytes == expected) << got.bytes.size() << " of " << expected.size();
        lines += static_cast<std::int32_t>(count);
        expected_total += expected.size();
    }
    f.client.shutdown_send();
    server.join();
    EXPECT_EQ(lines_answered, lines);
    EXPECT_LT(calls, lines);  // runs formed
    EXPECT_EQ(f.connection.bytes_sent(), expected_total);
}

// A program that ignores the lock rewrites the file in place once a chunk
// was answered but before the receiver reads it: the bytes waiting in the
// receiver's queue are still those the check passed, never the new ones (a
// chunk handed over by reference to the page cache would be read as it
// leaves).
TEST(ServerConnectionTest, AFileRewrittenWhileItsChunkWaitsForTheReceiverLeavesAsRead) {
    test_support::TempDir dir;
    const std::string path = dir.write_pattern_file("a.bin", 3 * kChunk);
    Transfer transfer;
    ASSERT_TRUE(transfer.arm(path));
    ProtocolHandler handler(transfer, OnEnd::keep_serving);
    ConnectionFixture f;
    f.client.send("BEGIN\n0\n32768\n");
    for (int request = 0; request < 3; ++request) handler.serve_request(f.connection);

    const int writer = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);  // no lock asked
    ASSERT_GE(writer, 0);
    const std::string rewritten(2 * kChunk, 'N');
    EXPECT_EQ(::pwrite(writer, rewritten.data(), rewritten.size(), 0),
              static_cast<ssize_t>(rewritten.size()));
    ::close(writer);

    const std::string expected = "98304|a.bin\r\n" + pattern_bytes(0, 2 * kChunk);
    const test_support::ReadResult got = f.client.receive(expected.size());
    EXPECT_TRUE(got.bytes == expected)
        << "new bytes from " << got.bytes.find('N') << " of " << got.bytes.size();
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
