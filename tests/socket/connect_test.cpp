// The socket layer's connect on 127.0.0.1: bytes both ways once connected, a
// refused connect told as such and naming the endpoint, a receive that
// waits out its timeout told apart from other failures, and a shutdown from
// another thread waking a blocked receive with the end of the stream.
#include "socket/connect.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>

#include "socket/socket_error.h"
#include "tests/support/ports.h"
#include "tests/support/test_socket.h"

namespace filesend {
namespace {

using std::chrono::milliseconds;
using test_support::TestSocket;

constexpr milliseconds kLimit{5000};

// A client connected to a peer accepted on 127.0.0.1.
struct ConnectedPair {
    ConnectedPair()
        : listener(TestSocket::listen_on_loopback(1)),
          client(connect_tcp_ipv4("127.0.0.1", listener.local_port(), kLimit)),
          peer(listener.accept()) {
        peer.set_timeouts(kLimit);
    }
    TestSocket listener;
    Socket client;
    TestSocket peer;
};

// Receives on the client until `count` bytes came (or the stream ended).
std::string receive_count(const Socket& socket, std::size_t count) {
    std::string got;
    char buffer[64];
    while (got.size() < count) {
        const std::size_t n = socket.receive(buffer);
        if (n == 0) break;
        got.append(buffer, n);
    }
    return got;
}

TEST(Connect, ConnectsAndCarriesBytesBothWays) {
    ConnectedPair pair;
    ASSERT_TRUE(pair.peer.is_open());
    pair.client.set_receive_timeout(kLimit);
    pair.client.send_all(std::string("BEGIN\n"));
    char request[16] = {};
    const test_support::Received received = pair.peer.receive(request, 6);
    EXPECT_EQ(std::string(request, received.count), "BEGIN\n");
    ASSERT_TRUE(pair.peer.send_all("12 report.txt\n"));
    EXPECT_EQ(receive_count(pair.client, 14), "12 report.txt\n");
}

TEST(Connect, ARefusedConnectSaysSoAndNamesTheEndpoint) {
    const std::uint16_t port = test_support::free_port();
    try {
        connect_tcp_ipv4("127.0.0.1", port, kLimit);
        FAIL() << "connected to a port nothing listens on";
    } catch (const ConnectFailed& failed) {
        EXPECT_EQ(failed.reason(), ConnectFailed::Reason::refused);
        const std::string text = failed.what();
        EXPECT_TRUE(
            text.starts_with("Cannot connect to 127.0.0.1 port " + std::to_string(port) + ": "))
            << text;
    }
}

TEST(Connect, AReceiveThatWaitsOutItsTimeoutIsToldApart) {
    ConnectedPair pair;
    pair.client.set_receive_timeout(milliseconds(100));
    char buffer[16];
    try {
        pair.client.receive(buffer);
        FAIL() << "a receive from a silent peer returned";
    } catch (const SocketError& error) {
        EXPECT_TRUE(receive_timed_out(error)) << error.what();
    }
}

TEST(Connect, AShutdownFromAnotherThreadEndsABlockedReceive) {
    ConnectedPair pair;
    pair.client.set_receive_timeout(kLimit);  // bounds the test should the wake fail
    const NativeSocket handle = pair.client.native_handle();
    const std::jthread waker([handle] {
        std::this_thread::sleep_for(milliseconds(100));
        Socket::shutdown_both(handle);
    });
    char buffer[16];
    EXPECT_EQ(pair.client.receive(buffer), 0u);
}

}  // namespace
}  // namespace filesend
