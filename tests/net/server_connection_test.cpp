#include "net/server_connection.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "core/errors.h"
#include "core/protocol_handler.h"
#include "core/transfer.h"
#include "socket/socket_error.h"
#include "tests/net/loopback_pair.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace filesend {
namespace {

using namespace std::chrono_literals;
using test_support::LoopbackClient;
using test_support::pattern_bytes;
using test_support::wait_until;

constexpr auto kMaxLine = static_cast<std::size_t>(kMaxLineLength);
constexpr auto kChunk = static_cast<std::size_t>(kMaxChunkSize);

struct ConnectionFixture {
    // A read that wrongly waits for more bytes fails after this long with a
    // socket error instead of hanging the test.
    static constexpr auto kStallLimit = 1500ms;

    ConnectionFixture() : ConnectionFixture(test_support::make_loopback_pair(kStallLimit)) {}
    explicit ConnectionFixture(test_support::LoopbackPair pair,
                               std::size_t run_budget = kRunBufferBudgetBytes)
        : client(std::move(pair.client)),
          run_buffers(std::make_shared<RunBufferPool>(run_budget)),
          connection(std::move(pair.accepted), run_buffers) {}

    LoopbackClient client;
    // Shared with no other connection unless a test takes its buffers.
    std::shared_ptr<RunBufferPool> run_buffers;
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

// The requests of one long run, as a pipelining receiver sends them.
std::string run_of_requests(std::size_t first_chunk, std::size_t chunks) {
    std::string request;
    for (std::size_t chunk = first_chunk; chunk < first_chunk + chunks; ++chunk) {
        request += std::to_string(chunk * kChunk) + "\n";
    }
    return request;
}

// A receiver that asked for the longest run and then waits must not keep the
// sender's memory for a run that may never come: waiting, its connection
// holds one chunk.
TEST(ServerConnectionTest, AConnectionWaitingAfterALongRunHoldsOneChunk) {
    test_support::TempDir dir;
    const auto run_chunks = static_cast<std::size_t>(kMaxRunChunks);
    Transfer transfer;
    ASSERT_TRUE(transfer.arm(dir.write_pattern_file("a.bin", run_chunks * kChunk)));
    ProtocolHandler handler(transfer, OnEnd::keep_serving);
    ConnectionFixture f(test_support::make_loopback_pair(0ms));
    std::int32_t answered = 0;
    std::string next_line;
    std::jthread server([&] {
        try {
            answered = handler.serve_requests(f.connection).lines;
            next_line = f.connection.read_line();
        } catch (const Error&) {
            // Reported below by what was answered.
        }
    });
    f.client.send(run_of_requests(0, run_chunks));
    const test_support::ReadResult got = f.client.receive(run_chunks * kChunk);
    EXPECT_TRUE(got.bytes == pattern_bytes(0, run_chunks * kChunk)) << got.bytes.size();
    f.client.send("BEGIN\n");
    server.join();
    EXPECT_EQ(answered, kMaxRunChunks);
    EXPECT_EQ(next_line, "BEGIN");
    EXPECT_EQ(f.connection.reply_buffer_bytes(), kChunk);
    EXPECT_EQ(f.run_buffers->buffers_lent(), 0u);
}

// While other connections hold every run buffer, a run is answered a chunk
// at a time, each byte as asked; once a buffer is free, runs form again.
TEST(ServerConnectionTest, ARunFindingNoFreeBufferIsAnsweredAChunkAtATime) {
    test_support::TempDir dir;
    const std::int64_t size = 20 * static_cast<std::int64_t>(kChunk) + 1000;
    Transfer transfer;
    ASSERT_TRUE(transfer.arm(dir.write_pattern_file("a.bin", static_cast<std::size_t>(size))));
    ProtocolHandler handler(transfer, OnEnd::keep_serving);
    ConnectionFixture f(test_support::make_loopback_pair(0ms), kRunBufferBytes);
    std::vector<std::int32_t> lines_per_call;
    std::jthread server([&] {
        try {
            for (int call = 0; call < 100; ++call) {
                lines_per_call.push_back(handler.serve_requests(f.connection).lines);
            }
        } catch (const Error&) {
            // The end of the test's stream.
        }
    });
    struct Case {
        const char* name;
        bool buffer_lent_elsewhere;
        std::size_t first_chunk;
        std::size_t chunks;  // chunk 20 ends the file
        std::vector<std::int32_t> lines_per_call;
    };
    const std::vector<Case> cases = {
        {"every buffer lent", true, 0, 8, std::vector<std::int32_t>(8, 1)},
        {"the buffer given back", false, 8, 8, {8}},
        {"lent again, the file's end in the run", true, 16, 5, std::vector<std::int32_t>(5, 1)}};
    std::vector<std::int32_t> expected_calls;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The connection gives its buffer back before it waits again.
        ASSERT_TRUE(wait_until([&] { return f.run_buffers->buffers_lent() == 0; }, 5s));
        std::optional<RunBufferPool::Lease> elsewhere;
        if (c.buffer_lent_elsewhere) elsewhere = f.run_buffers->try_take();
        ASSERT_EQ(elsewhere.has_value(), c.buffer_lent_elsewhere);
        const auto offset = static_cast<std::int64_t>(c.first_chunk * kChunk);
        const auto length = static_cast<std::size_t>(
            std::min<std::int64_t>(size - offset, static_cast<std::int64_t>(c.chunks * kChunk)));
        f.client.send(run_of_requests(c.first_chunk, c.chunks));
        const test_support::ReadResult got = f.client.receive(length);
        EXPECT_TRUE(got.bytes == pattern_bytes(offset, length))
            << got.bytes.size() << " of " << length;
        expected_calls.insert(expected_calls.end(), c.lines_per_call.begin(),
                              c.lines_per_call.end());
    }
    f.client.shutdown_send();
    server.join();
    EXPECT_EQ(lines_per_call, expected_calls);
    EXPECT_EQ(f.run_buffers->bytes_made(), kRunBufferBytes);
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
    test_support::LoopbackPair pair = test_support::make_loopback_pair(0ms);
    const int accepted = static_cast<int>(pair.accepted.native_handle());
    ConnectionFixture f(std::move(pair));
    // Half a line: the read takes it, then waits for the rest.
    f.client.send("BEG");
    std::jthread waker([&] {
        const bool taken = wait_until([&] {
            int queued = -1;
            return ::ioctl(accepted, FIONREAD, &queued) == 0 && queued == 0;
        });
        EXPECT_TRUE(taken);
        f.connection.wake();
    });
    EXPECT_THROW(f.connection.read_line(), ConnectionClosed);
    EXPECT_TRUE(f.client.ends_silently(2s));
}

}  // namespace
}  // namespace filesend
