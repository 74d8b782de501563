/*
 * Tests a relay between a client and a loopback server by the clock and by the bytes that come
 * through. The timed tests start a one-connection server, put the relay in front of it with a
 * chosen delay or rate, and connect to the relay's port. Scope exit takes them down in reverse,
 * client socket first and server last; the server's destructor waits for its thread, so the
 * serving function must end by itself. Rate and duration parsing is checked without sockets.
 */
#include "bench/link_relay.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ostream>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/pattern.h"
#include "tests/support/test_socket.h"

namespace filesend::bench {
namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;
using test_support::TestSocket;

constexpr auto kSocketTimeout = 10s;

// A server on 127.0.0.1 that serves one connection on a thread of its own.
class OneConnectionServer {
public:
    template <typename Serve>
    explicit OneConnectionServer(Serve serve)
        : listener_(TestSocket::listen_on_loopback(1)), thread_([this, serve] {
              TestSocket client = listener_.accept();
              if (!client.is_open()) return;
              client.set_timeouts(kSocketTimeout);
              serve(client);
          }) {}

    std::uint16_t port() const { return listener_.local_port(); }

private:
    // Declared before the thread: it is open before the thread accepts on it, and closes only
    // after the jthread's destructor has joined.
    TestSocket listener_;
    std::jthread thread_;
};

TestSocket connect_to(std::uint16_t port) {
    TestSocket socket = TestSocket::open_tcp();
    socket.connect_loopback(port);
    socket.set_timeouts(kSocketTimeout);
    // Lets small sends go out without Nagle's wait, which could add to the measured times.
    socket.set_no_delay();
    return socket;
}

double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

TEST(LinkRelay, HoldsEachWayBackByHalfTheRoundTrip) {
    OneConnectionServer echo([](TestSocket& client) {
        char byte = 0;
        while (client.receive(&byte, 1).count == 1 && client.send_some(&byte, 1) == 1) {
        }
    });
    LinkSettings settings;
    settings.round_trip = 40ms;
    const LinkRelay relay(0, echo.port(), settings);
    const TestSocket socket = connect_to(relay.port());

    Clock::duration shortest = Clock::duration::max();
    for (int i = 0; i < 5; ++i) {
        const Clock::time_point sent = Clock::now();
        ASSERT_EQ(socket.send_some("x", 1), 1U);
        char byte = 0;
        ASSERT_EQ(socket.receive(&byte, 1).count, 1U);
        const Clock::duration round_trip = Clock::now() - sent;
        EXPECT_GE(round_trip, 40ms);
        shortest = std::min(shortest, round_trip);
    }
    // Late wake-ups on a busy machine make some round trips longer, not all.
    EXPECT_LT(shortest, 70ms);
    // Ends the client's sending; the echo loop runs until a receive brings no byte.
    socket.shutdown_send();
}

struct PaceCase {
    const char* name;
    double bits_per_second;
    std::size_t bytes;
};

// GoogleTest prints a case through this overload; without it the struct would show as raw bytes.
void PrintTo(const PaceCase& c, std::ostream* out) { *out << c.name; }

class LinkRelayPaces : public testing::TestWithParam<PaceCase> {};

// Each case lasts about half a second at its rate.
TEST_P(LinkRelayPaces, ToTheRateAndPassesTheBytesUnchanged) {
    const PaceCase& c = GetParam();
    // Declared before the server, whose thread reads it by reference until joined.
    const std::string content = test_support::pattern_bytes(0, c.bytes);
    OneConnectionServer source([&content](TestSocket& client) { client.send_all(content); });
    LinkSettings settings;
    settings.bits_per_second = c.bits_per_second;
    settings.round_trip = 4ms;
    const LinkRelay relay(0, source.port(), settings);

    const Clock::time_point start = Clock::now();
    const TestSocket socket = connect_to(relay.port());
    std::string received;
    std::vector<char> buffer(64 * 1024);
    // Bounded by the bytes and, through the socket's timeout, by the time.
    while (received.size() <= c.bytes) {
        // The loop condition admits one more receive after the last expected byte, so the end of
        // the stream is seen and surplus bytes would show as a wrong size.
        const auto got = socket.receive(buffer.data(), buffer.size());
        if (got.end_of_stream) break;
        received.append(buffer.data(), got.count);
    }
    const double elapsed = seconds(Clock::now() - start);
    ASSERT_EQ(received.size(), c.bytes);
    EXPECT_TRUE(received == content);

    // 512 KiB at 8 Mbit/s and 5 MiB at 80 Mbit/s both take 0.524 s, so the time less the 4 ms
    // delay must be at least about 0.51 s, and the whole at most about 0.89 s.
    const double rate = static_cast<double>(c.bytes) / settings.bytes_per_second();
    // Never faster than the link, even leaving out the delay both ways.
    EXPECT_GE(elapsed - seconds(settings.round_trip), rate * 0.97);
    // Not much slower either, with room for a busy machine.
    EXPECT_LE(elapsed, rate * 1.5 + 0.1);
}

INSTANTIATE_TEST_SUITE_P(Rates, LinkRelayPaces,
                         testing::Values(PaceCase{"EightMbit", 8e6, 512 * 1024},
                                         PaceCase{"EightyMbit", 80e6, 5 * 1024 * 1024}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(LinkRelay, ReadsRatesAndDurations) {
    EXPECT_DOUBLE_EQ(parse_rate("100M"), 100e6);
    EXPECT_DOUBLE_EQ(parse_rate("1G"), 1e9);
    EXPECT_DOUBLE_EQ(parse_rate("2500"), 2500);
    EXPECT_EQ(parse_duration("0.2ms"), 200us);
    EXPECT_EQ(parse_duration("80ms"), 80ms);
    EXPECT_EQ(parse_duration("1s"), 1s);
    EXPECT_THROW(parse_rate("fast"), std::invalid_argument);
    EXPECT_THROW(parse_duration("80"), std::invalid_argument);
}

}  // namespace
}  // namespace filesend::bench
