/*
 * Runs a real TcpServer against loopback clients and checks the bytes they get, how their
 * connections end and what starting and stopping leave behind. The server calls a test's handler
 * once per turn; a turn typically reads one line and writes one reply, which the test compares
 * with the exact text. Handlers run on the server's threads, so the counters and the gate they
 * share with a test are atomic or guarded by a mutex. What the server does after a client has left
 * is polled with wait_until, since it happens at no fixed moment.
 */
#include "net/tcp_server.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "core/errors.h"
#include "core/protocol_handler.h"
#include "core/transfer.h"
#include "net/ipv4_address.h"
#include "net/run_buffer_pool.h"
#include "net/server_connection.h"
#include "protocol/checked_integer_text.h"
#include "socket/socket_error.h"
#include "tests/net/process_resources.h"
#include "tests/support/loopback_client.h"
#include "tests/support/pattern.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace filesend {
namespace {

using namespace std::chrono_literals;
using test_support::LoopbackClient;
using test_support::wait_until;

// Answers each line with "got " and the line.
void echo(ConnectionId, Connection& connection) {
    // A read that fails throws out of the handler, so a partial or overlong line gets no reply.
    std::string line = connection.read_line();
    connection.write_line("got " + line);
}

// A server listening on a free port with the given handler.
std::unique_ptr<TcpServer> started_server(TcpServer::RequestHandler handler) {
    auto server = std::make_unique<TcpServer>();
    // The handler goes in before the start, because a client may connect as soon as the server
    // listens. Port 0 lets the system pick a free port, which tests read back with bound_port().
    server->set_request_handler(std::move(handler));
    server->start(kEveryInterface, 0);
    return server;
}

std::string answer_to(LoopbackClient& client, const std::string& line) {
    // The length of the expected reply sets how much is read, so replies queued behind it stay for
    // the next call. For "x" that is 7 bytes: "got ", the letter, CR and LF.
    std::string expected = "got " + line + "\r\n";
    return client.receive(expected.size()).bytes;
}

TEST(TcpServerTest, EachClientsLinesAreAnsweredInOrderAndSilenceGetsNothing) {
    auto server = started_server(echo);
    ASSERT_TRUE(server->active());
    LoopbackClient first(server->bound_port());
    LoopbackClient second(server->bound_port());
    LoopbackClient silent(server->bound_port());
    first.send("one\r\ntwo\nthree\r\n");
    second.send("alpha\n");
    // The three lines came in one send with mixed endings; each still gets a turn of its own, and
    // each reply ends in CR LF.
    const std::string answers = "got one\r\ngot two\r\ngot three\r\n";
    EXPECT_EQ(first.receive(answers.size()).bytes, answers);
    EXPECT_EQ(answer_to(second, "alpha"), "got alpha\r\n");
    // This wait is meant to run out: no bytes and no end of stream show that an idle connection is
    // left open, and the count of 3 below includes it.
    test_support::ReadResult nothing = silent.receive_until_end(200ms);
    EXPECT_TRUE(nothing.bytes.empty());
    EXPECT_FALSE(nothing.end_of_stream);
    EXPECT_EQ(server->connection_count(), 3u);
}

TEST(TcpServerTest, TellsTheAddressItListensOnUntilItStops) {
    struct Case {
        const char* name;
        std::uint32_t address;
    };
    // Addresses are in network byte order, hence the htonl, and the server must report the value
    // it was given unchanged.
    const Case cases[] = {{"every interface", kEveryInterface},
                          {"loopback", htonl(INADDR_LOOPBACK)}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TcpServer server;
        server.set_request_handler(echo);
        server.start(c.address, 0);
        EXPECT_EQ(server.bound_address(), c.address);
        LoopbackClient client(server.bound_port());
        client.send("here\n");
        EXPECT_EQ(answer_to(client, "here"), "got here\r\n");
        server.stop();
        EXPECT_EQ(server.bound_address(), 0u);
        EXPECT_EQ(server.bound_port(), 0u);
    }
}

TEST(TcpServerTest, EachTurnIsToldItsConnectionsId) {
    auto server = started_server([](ConnectionId id, Connection& connection) {
        connection.read_line();
        connection.write_line(std::to_string(id));
    });
    LoopbackClient first(server->bound_port());
    LoopbackClient second(server->bound_port());
    second.send("?\n");
    first.send("?\n");
    first.send("?\n");
    // The lengths rest on one-digit ids: an answer is then 3 bytes with its CR LF, so 6 bytes hold
    // the first client's two answers. The ids are compared only with each other, as no client is
    // promised a particular value.
    const std::string first_ids = first.receive(6).bytes;
    const std::string second_id = second.receive(3).bytes;
    EXPECT_EQ(first_ids.substr(0, 3), first_ids.substr(3));
    EXPECT_NE(first_ids.substr(0, 3), second_id);
}

TEST(TcpServerTest, AcceptedSocketsSendWithoutDelay) {
    auto server = started_server([](ConnectionId, Connection& connection) {
        connection.read_line();
        const auto& accepted = dynamic_cast<const ServerConnection&>(connection);
        // Starting from 0 makes a failed getsockopt answer "off", so the test cannot pass on an
        // option that was not read.
        int no_delay = 0;
        socklen_t length = sizeof no_delay;
        ::getsockopt(static_cast<int>(accepted.socket().native_handle()), IPPROTO_TCP, TCP_NODELAY,
                     &no_delay, &length);
        connection.write_line(no_delay != 0 ? "on" : "off");
    });
    LoopbackClient client(server->bound_port());
    client.send("?\n");
    EXPECT_EQ(client.receive(4).bytes, "on\r\n");
}

TEST(TcpServerTest, OverlongLinesEndTheConnectionWithNothingSent) {
    auto server = started_server(echo);
    const std::string longest(static_cast<std::size_t>(kMaxLineLength), 'x');
    LoopbackClient accepted(server->bound_port());
    accepted.send(longest + "\n");
    EXPECT_EQ(answer_to(accepted, longest), "got " + longest + "\r\n");

    // The limit covers every byte before the line feed. The longest text passed above with LF
    // alone; with CR LF the carriage return is one byte too many, just like the extra x.
    for (const std::string& line : {longest + "x\n", longest + "\r\n"}) {
        LoopbackClient refused(server->bound_port());
        refused.send(line);
        EXPECT_TRUE(refused.ends_silently(5s)) << line.size();
    }
    // Only the client with the accepted line is left. The count is polled because a refused client
    // may see its stream end before the server has dropped the connection.
    EXPECT_TRUE(wait_until([&] { return server->connection_count() == 1; }));
}

TEST(TcpServerTest, ClientLeavingMidLineGetsNothingAndOthersGoOn) {
    std::atomic<int> answered{0};
    auto server = started_server([&](ConnectionId id, Connection& connection) {
        // When the line never completes, echo throws and the increment is skipped, so the counter
        // rises only for turns that replied.
        echo(id, connection);
        ++answered;
    });
    LoopbackClient staying(server->bound_port());
    {
        LoopbackClient leaving(server->bound_port());
        leaving.send("BEG");
        // Only the sending side is shut, so the client could still receive a reply if the server
        // wrongly sent one for the partial line.
        leaving.shutdown_send();
        EXPECT_TRUE(leaving.ends_silently(5s));
    }
    EXPECT_TRUE(wait_until([&] { return server->connection_count() == 1; }));
    EXPECT_EQ(answered.load(), 0);
    staying.send("still here\n");
    EXPECT_EQ(answer_to(staying, "still here"), "got still here\r\n");
}

TEST(TcpServerTest, TurnFailuresEndOrKeepTheConnectionByKind) {
    struct Case {
        const char* name;
        std::function<void()> fail;
        bool connection_stays;
    };
    // The handler throws on a working socket, so the exception alone decides the outcome. A socket
    // error with another code, such as ETIMEDOUT, and ConnectionClosed let the next turn run; the
    // aborted and reset codes and the other exceptions listed end the connection.
    const Case cases[] = {
        {"socket error leaving the socket open", [] { throw socket_error(ETIMEDOUT); }, true},
        {"connection aborted", [] { throw socket_error(ECONNABORTED); }, false},
        {"connection reset", [] { throw socket_error(ECONNRESET); }, false},
        {"closed gracefully", [] { throw ConnectionClosed("g"); }, true},
        {"conversion error", [] { throw NotANumber("'X' is not a valid integer value"); }, false},
        {"no data to read", [] { throw NoDataToRead(); }, false},
        {"line too long", [] { throw LineTooLong("m"); }, false},
        {"foreign failure", [] { throw std::runtime_error("other"); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto server = started_server([&c](ConnectionId, Connection& connection) {
            std::string line = connection.read_line();
            if (line == "fail") c.fail();
            connection.write_line("got " + line);
        });
        LoopbackClient client(server->bound_port());
        // Both lines are sent at once. The failing turn writes nothing, so the first reply on a
        // surviving connection must be "got after", while an ended connection leaves the second
        // line unanswered.
        client.send("fail\nafter\n");
        if (c.connection_stays) {
            EXPECT_EQ(answer_to(client, "after"), "got after\r\n");
        } else {
            EXPECT_TRUE(client.ends_silently(5s));
            EXPECT_TRUE(wait_until([&] { return server->connection_count() == 0; }));
        }
    }
}

TEST(TcpServerTest, SecondServerOnABusyPortFailsWithTheBindText) {
    auto first = started_server(echo);
    TcpServer second;
    second.set_request_handler(echo);
    try {
        second.start(kEveryInterface, first->bound_port());
        ADD_FAILURE() << "the second server started";
    } catch (const BindFailed& error) {
        EXPECT_STREQ(error.what(), "Could not bind socket. Address and port are already in use.");
    }
    // The failed start must leave this server inactive and, as the exchange below shows, the first
    // one still serving on the port.
    EXPECT_FALSE(second.active());
    LoopbackClient client(first->bound_port());
    client.send("first\n");
    EXPECT_EQ(answer_to(client, "first"), "got first\r\n");
}

TEST(TcpServerTest, RestartOnTheSamePortRightAfterAStopWithOpenConnections) {
    auto server = started_server(echo);
    // Read before the stop, since bound_port() gives 0 afterwards.
    const std::uint16_t port = server->bound_port();
    std::vector<LoopbackClient> clients;
    for (int i = 0; i < 3; ++i) {
        clients.emplace_back(port);
        clients.back().send("hello\n");
        // The answer proves that the server has accepted this connection, so the stop meets three
        // that are really open.
        EXPECT_EQ(answer_to(clients.back(), "hello"), "got hello\r\n");
    }
    server->stop();
    EXPECT_FALSE(server->active());
    for (LoopbackClient& client : clients) EXPECT_TRUE(client.ends_silently(5s));

    // The server closed its ends first, so the system may still hold the old connections on this
    // port; binding it again must work all the same.
    server->start(kEveryInterface, port);
    EXPECT_EQ(server->bound_port(), port);
    LoopbackClient again(port);
    again.send("again\n");
    EXPECT_EQ(answer_to(again, "again"), "got again\r\n");
}

TEST(TcpServerTest, StopClosesIdleAndBusyClientsAndStopsListening) {
    std::atomic<int> flood_writes{0};
    auto server = started_server([&](ConnectionId, Connection& connection) {
        std::string line = connection.read_line();
        if (line != "flood") return;
        // Writes until the stop breaks the connection: the client never reads.
        for (int i = 0; i < 100000; ++i) {
            connection.write_bytes(connection.send_buffer());
            ++flood_writes;
        }
    });
    const std::uint16_t port = server->bound_port();
    LoopbackClient idle(port);
    LoopbackClient busy(port);
    busy.send("flood\n");
    ASSERT_TRUE(wait_until([&] { return server->connection_count() == 2; }));
    // The socket buffers are full once the flood's writes stop returning.
    ASSERT_TRUE(test_support::wait_until_stalled([&] { return flood_writes.load(); }));

    // The stop has to end two kinds of wait: the idle client's thread is reading, and the busy
    // one's is stuck in a write that its client will not drain.
    server->stop();  // a timeout would throw
    EXPECT_FALSE(server->active());
    EXPECT_EQ(server->connection_count(), 0u);
    EXPECT_TRUE(idle.ends_silently(5s));
    // Flood bytes are still queued ahead of the end here, so only the end of the stream is
    // checked, not silence.
    EXPECT_TRUE(busy.receive_until_end(5s).end_of_stream);
    EXPECT_THROW(LoopbackClient{port}, std::runtime_error);
}

// A handler that stays in its turn, away from its socket, until released.
class Gate {
public:
    void hold() {
        std::unique_lock lock(mutex_);
        // The entry is counted and announced before the wait, which gives up the mutex so that
        // wait_held() and open() can take it. Once the gate is open, later calls pass straight
        // through.
        ++held_;
        changed_.notify_all();
        changed_.wait(lock, [this] { return open_; });
    }
    bool wait_held(int count) {
        std::unique_lock lock(mutex_);
        // Gives false after 5 seconds, so a handler that is never reached fails the test instead
        // of hanging it.
        return changed_.wait_for(lock, 5s, [&] { return held_ >= count; });
    }
    void open() {
        std::lock_guard lock(mutex_);
        // Set under the mutex, so a thread in hold() cannot miss the notification between testing
        // open_ and falling asleep.
        open_ = true;
        changed_.notify_all();
    }

private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int held_ = 0;
    bool open_ = false;
};

TEST(TcpServerTest, StopFailsWhileAThreadCannotEndAndALaterStopSucceeds) {
    Gate gate;
    auto server = started_server([&gate](ConnectionId, Connection& connection) {
        connection.read_line();
        gate.hold();
    });
    // Whatever happens below, the handler is released before the server
    // is destroyed, whose destructor waits for it.
    struct Opener {
        // Locals are destroyed in reverse order: this struct opens the gate first, then the server
        // goes, and the gate, declared before both, outlives the handler that uses it.
        Gate& gate;
        ~Opener() { gate.open(); }
    } opener{gate};
    const std::uint16_t port = server->bound_port();
    LoopbackClient client(port);
    client.send("wait\n");
    ASSERT_TRUE(gate.wait_held(1));

    try {
        // The handler sleeps on a condition variable, which closing its socket does not wake, so
        // the stop runs into its time limit.
        server->stop();
        ADD_FAILURE() << "the stop succeeded";
    } catch (const StopTimeout& error) {
        EXPECT_STREQ(error.what(), "Terminate Thread Timeout");
    }
    // A stop that timed out leaves a state in between: the server still counts as active, but it
    // no longer listens and new clients are turned away.
    EXPECT_TRUE(server->active());
    EXPECT_THROW(LoopbackClient{port}, std::runtime_error);
    server->start(kEveryInterface, 0);  // already active: starts nothing
    EXPECT_THROW(LoopbackClient{port}, std::runtime_error);
    EXPECT_TRUE(client.ends_silently(1s));  // its socket was closed all the same

    gate.open();
    // With the handler released its thread can end, so this second call completes what the first
    // one began.
    server->stop();
    EXPECT_FALSE(server->active());
    EXPECT_EQ(server->connection_count(), 0u);
}

TEST(TcpServerTest, ResetInTheMiddleOfALargeReplyEndsOnlyThatConnection) {
    const std::string large(8 * 1024 * 1024, 'L');
    auto server = started_server([&large](ConnectionId, Connection& connection) {
        std::string line = connection.read_line();
        if (line == "large") {
            connection.write_bytes(large);
        } else {
            connection.write_line("got " + line);
        }
    });
    LoopbackClient other(server->bound_port());
    {
        LoopbackClient resetting(server->bound_port());
        resetting.send("large\n");
        // Having these bytes in hand proves that the large reply is under way when the reset is
        // sent.
        EXPECT_EQ(resetting.receive(100000).bytes.size(), 100000u);
        resetting.reset();
    }
    EXPECT_TRUE(wait_until([&] { return server->connection_count() == 1; }));
    other.send("fine\n");
    EXPECT_EQ(answer_to(other, "fine"), "got fine\r\n");
    LoopbackClient later(server->bound_port());
    later.send("later\n");
    EXPECT_EQ(answer_to(later, "later"), "got later\r\n");
}

// Receivers that pipeline long runs at the same moment, through a server
// whose budget holds one run buffer: most runs find it lent and are answered
// a chunk at a time, and every receiver still gets every byte as asked.
TEST(TcpServerTest, PipeliningReceiversShareOneRunBufferAndGetEveryByte) {
    constexpr auto kChunk = static_cast<std::size_t>(kMaxChunkSize);
    // One short chunk more than the longest run: the last request starts at kMaxRunChunks * kChunk
    // and is answered with 777 bytes.
    const std::size_t size = static_cast<std::size_t>(kMaxRunChunks) * kChunk + 777;
    test_support::TempDir dir;
    Transfer transfer;
    ASSERT_TRUE(transfer.arm(dir.write_pattern_file("a.bin", size)));
    ProtocolHandler handler(transfer, OnEnd::keep_serving);
    TcpServer server;
    server.set_request_handler(
        [&handler](ConnectionId, Connection& connection) { handler.serve_requests(connection); });
    // Set before the start, so the limit holds from the first connection on.
    server.set_run_buffer_budget(kRunBufferBytes);
    server.start(kEveryInterface, 0);

    std::string request = "BEGIN\n";
    for (std::size_t chunk = 0; chunk * kChunk < size; ++chunk) {
        request += std::to_string(chunk * kChunk) + "\n";
    }
    const std::string expected =
        std::to_string(size) + "|a.bin\r\n" + test_support::pattern_bytes(0, size);
    constexpr std::size_t kReceivers = 6;
    std::vector<std::string> received(kReceivers);
    {
        std::vector<std::jthread> receivers;
        for (std::size_t i = 0; i < kReceivers; ++i) {
            // Each thread writes only its own element of received, so no lock is needed. The
            // enclosing block ends by joining all of them, before the results are read.
            receivers.emplace_back([&, i] {
                LoopbackClient client(server.bound_port());
                client.send(request);
                received[i] = client.receive(expected.size()).bytes;
            });
        }
    }
    for (std::size_t i = 0; i < kReceivers; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(received[i] == expected) << received[i].size() << " of " << expected.size();
    }
    EXPECT_EQ(server.run_buffer_bytes(), kRunBufferBytes);
}

TEST(TcpServerTest, DestroyingARunningServerEndsItsConnections) {
    auto server = started_server(echo);
    LoopbackClient client(server->bound_port());
    // Waits until the client is accepted, so that the destructor meets a live connection and not
    // one still queued at the listener.
    ASSERT_TRUE(wait_until([&] { return server->connection_count() == 1; }));
    server.reset();
    EXPECT_TRUE(client.ends_silently(5s));
}

TEST(TcpServerTest, ManyShortConnectionsLeaveNoDescriptorOrThreadBehind) {
    auto server = started_server(echo);
    // Taken once the server is running, so its listening socket and thread belong to the baseline
    // and only what the connections add can differ.
    const test_support::ProcessResources before = test_support::process_resources();
    for (int cycle = 0; cycle < 2000; ++cycle) {
        LoopbackClient client(server->bound_port());
        // The two remainders mix four ways of leaving, repeating every six cycles: 0 is answered
        // and reset, 3 is answered and closed, 2 and 4 are reset unused, and 1 and 5 are closed
        // unused.
        if (cycle % 3 == 0) {
            client.send("x\n");
            ASSERT_EQ(answer_to(client, "x"), "got x\r\n");
        }
        if (cycle % 2 == 0) client.reset();
    }
    EXPECT_TRUE(wait_until([&] { return server->connection_count() == 0; }, 10s));
    // A connection thread leaves the process when it ends; the listener
    // frees what is left of it at its next accept.
    EXPECT_TRUE(wait_until([&] { return test_support::process_resources() == before; }, 10s))
        << "descriptors " << test_support::process_resources().descriptors << " (was "
        << before.descriptors << "), threads " << test_support::process_resources().threads
        << " (was " << before.threads << ")";
}

}  // namespace
}  // namespace filesend
