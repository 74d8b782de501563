// What a front end is told about each receiver: where it connected from,
// the bytes it was sent, and why its connection ended.

#include "net/connection_observer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "core/errors.h"
#include "net/ipv4_address.h"
#include "net/ipv4_range.h"
#include "net/tcp_server.h"
#include "protocol/checked_integer_text.h"
#include "tests/support/loopback_client.h"
#include "tests/support/wait_until.h"

namespace filesend {
namespace {

using namespace std::chrono_literals;
using test_support::LoopbackClient;

struct Event {
    enum class Kind { connected, ended, refused };
    Kind kind;
    ConnectionId id;
    std::string text;                  // the peer's address, or the reason of the end
    std::uint64_t bytes_sent = 0;      // refused: the count so far
    std::size_t live_connections = 0;  // as the server counted them during the call
};

// Records every call; the server is asked for its connection count inside
// each call, which would deadlock if the server held its lock.
class RecordingObserver final : public ConnectionObserver {
public:
    void watch(const TcpServer& server) { server_ = &server; }

    void connected(ConnectionId id, const std::string& peer_address) noexcept override {
        record({Event::Kind::connected, id, peer_address, 0, server_->connection_count()});
    }
    void ended(ConnectionId id, std::uint64_t bytes_sent,
               const std::string& reason) noexcept override {
        record({Event::Kind::ended, id, reason, bytes_sent, server_->connection_count()});
    }
    void refused(std::uint64_t refused) noexcept override {
        record({Event::Kind::refused, 0, {}, refused, server_->connection_count()});
    }

    // The events once `count` have come, or those that came within 5 s.
    std::vector<Event> wait_for(std::size_t count) {
        std::unique_lock lock(mutex_);
        changed_.wait_for(lock, 5s, [&] { return events_.size() >= count; });
        return events_;
    }

private:
    void record(Event event) {
        std::lock_guard lock(mutex_);
        events_.push_back(std::move(event));
        changed_.notify_all();
    }

    const TcpServer* server_ = nullptr;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Event> events_;
};

// A line with a number asks for that many bytes; "fail" makes the handler
// fail with a conversion error.
void send_requested_bytes(ConnectionId, Connection& connection) {
    const std::string line = connection.read_line();
    const std::int32_t count = integer_text_to_int32(line);
    connection.write_bytes(connection.send_buffer().first(static_cast<std::size_t>(count)));
}

struct ObservedServer {
    explicit ObservedServer(AllowList allowed = {}) {
        observer.watch(server);
        server.set_request_handler(send_requested_bytes);
        server.set_connection_observer(&observer);
        server.set_allow_list(std::move(allowed));
        server.start(kEveryInterface, 0);
    }
    RecordingObserver observer;  // outlives the server's threads
    TcpServer server;
};

TEST(ConnectionObserverTest, ReceiverIsSeenConnectingThenEndingWithEveryByteItWasSent) {
    ObservedServer observed;
    LoopbackClient client(observed.server.bound_port());
    client.send("100\n32768\n5\n");
    ASSERT_EQ(client.receive(100 + 32768 + 5).bytes.size(), 100u + 32768u + 5u);
    const std::uint16_t client_port = client.local_port();
    client.close();

    const std::vector<Event> events = observed.observer.wait_for(2);
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, Event::Kind::connected);
    EXPECT_EQ(events[0].text, "127.0.0.1:" + std::to_string(client_port));
    EXPECT_EQ(events[1].kind, Event::Kind::ended);
    EXPECT_EQ(events[1].id, events[0].id);
    EXPECT_EQ(events[1].bytes_sent, 100u + 32768u + 5u);
    EXPECT_EQ(events[1].text, "");
    // Still counted while ended() runs: the thread has not left yet.
    EXPECT_EQ(events[1].live_connections, 1u);
}

// A receiver from outside the list is closed before anything is read from
// it or sent to it, and is only counted; one from inside is served.
TEST(ConnectionObserverTest, OnlyReceiversOnTheAllowListAreServedTheOthersCounted) {
    ObservedServer observed({Ipv4Range::from_text("127.0.0.2/32")});
    const std::uint16_t port = observed.server.bound_port();
    for (std::uint64_t attempt = 1; attempt <= 2; ++attempt) {
        SCOPED_TRACE(attempt);
        LoopbackClient outsider(port, 1);
        EXPECT_TRUE(outsider.ends_silently(5s));
        EXPECT_TRUE(
            test_support::wait_until([&] { return observed.server.refused_count() == attempt; }));
    }
    LoopbackClient insider(port, 2);
    insider.send("5\n");
    EXPECT_EQ(insider.receive(5).bytes.size(), 5u);
    const std::uint16_t insider_port = insider.local_port();
    insider.close();

    const std::vector<Event> events = observed.observer.wait_for(4);
    ASSERT_EQ(events.size(), 4u);
    EXPECT_EQ(events[0].kind, Event::Kind::refused);
    EXPECT_EQ(events[0].bytes_sent, 1u);
    EXPECT_EQ(events[0].live_connections, 0u) << "a refused receiver got a thread";
    EXPECT_EQ(events[1].kind, Event::Kind::refused);
    EXPECT_EQ(events[1].bytes_sent, 2u);
    EXPECT_EQ(events[2].kind, Event::Kind::connected);
    EXPECT_EQ(events[2].text, "127.0.0.2:" + std::to_string(insider_port));
    EXPECT_EQ(events[3].kind, Event::Kind::ended);
    EXPECT_EQ(events[3].bytes_sent, 5u);
    EXPECT_EQ(observed.server.refused_count(), 2u);
}

TEST(ConnectionObserverTest, TheReasonTellsHowTheConnectionEnded) {
    struct Row {
        const char* name;
        std::function<void(LoopbackClient&, TcpServer&)> end;
        std::string reason;
    };
    const Row rows[] = {
        {"receiver closes", [](LoopbackClient& client, TcpServer&) { client.close(); }, ""},
        {"stop", [](LoopbackClient&, TcpServer& server) { server.stop(); }, ""},
        {"receiver resets", [](LoopbackClient& client, TcpServer&) { client.reset(); },
         "Socket Error # 10054\r\nConnection reset by peer."},
        {"request fails", [](LoopbackClient& client, TcpServer&) { client.send("fail\n"); },
         "'fail' is not a valid integer value"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        ObservedServer observed;
        LoopbackClient client(observed.server.bound_port());
        client.send("7\n");
        ASSERT_EQ(client.receive(7).bytes.size(), 7u);
        row.end(client, observed.server);

        const std::vector<Event> events = observed.observer.wait_for(2);
        ASSERT_EQ(events.size(), 2u);
        EXPECT_EQ(events[1].kind, Event::Kind::ended);
        EXPECT_EQ(events[1].text, row.reason);
        EXPECT_EQ(events[1].bytes_sent, 7u);
    }
}

TEST(ConnectionObserverTest, EachConnectionHasItsOwnNumberAcrossRestarts) {
    ObservedServer observed;
    std::vector<ConnectionId> ids;
    for (int start = 0; start < 2; ++start) {
        if (start > 0) observed.server.start(kEveryInterface, 0);
        LoopbackClient first(observed.server.bound_port());
        LoopbackClient second(observed.server.bound_port());
        ASSERT_TRUE(
            test_support::wait_until([&] { return observed.server.connection_count() == 2; }));
        observed.server.stop();
    }
    for (const Event& event : observed.observer.wait_for(8)) {
        if (event.kind == Event::Kind::connected) ids.push_back(event.id);
    }
    ASSERT_EQ(ids.size(), 4u);
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(std::unique(ids.begin(), ids.end()), ids.end());
}

}  // namespace
}  // namespace filesend
