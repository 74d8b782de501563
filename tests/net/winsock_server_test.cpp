// The network layer on Winsock: a server on loopback that answers, refuses a taken port and stops
// at once with clients blocked on it.
#include <gtest/gtest.h>
#include <windows.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "base/system_error_text.h"
#include "core/errors.h"
#include "core/protocol_handler.h"
#include "core/transfer.h"
#include "net/ipv4_address.h"
#include "net/listen_addresses.h"
#include "net/run_buffer_pool.h"
#include "net/tcp_server.h"
#include "tests/support/pattern.h"
#include "tests/support/temp_dir.h"

namespace filesend {
namespace {

// The adapters' addresses: IPv4 texts that parse back, never loopback unless
// it stands alone for "no other address".
TEST(ListenAddressesWindows, AreTheAdaptersIpv4AddressesWithoutLoopback) {
    const std::vector<std::string> addresses = listen_addresses();
    ASSERT_FALSE(addresses.empty());
    for (const std::string& address : addresses) {
        SCOPED_TRACE(address);
        EXPECT_EQ(dotted_text(listen_address_from_text(address)), address);
        EXPECT_TRUE(addresses.size() == 1 || address.rfind("127.", 0) != 0);
    }
}

constexpr std::uint32_t kLoopback = 0x0100007F;  // 127.0.0.1 in network order
constexpr DWORD kClientTimeoutMs = 5000;

// A blocking loopback client whose receives give up after kClientTimeoutMs.
class Client {
public:
    explicit Client(std::uint16_t port) : socket_(::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP)) {
        if (socket_ == INVALID_SOCKET) throw std::runtime_error("no client socket");
        const DWORD timeout = kClientTimeoutMs;
        ::setsockopt(socket_, SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&timeout),
                     sizeof timeout);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = kLoopback;
        if (::connect(socket_, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
            throw std::runtime_error("connect failed: " + std::to_string(WSAGetLastError()));
        }
    }
    ~Client() { ::closesocket(socket_); }
    Client(const Client&) = delete;
    Client& operator=(const Client&) = delete;

    void send(const std::string& bytes) {
        ::send(socket_, bytes.data(), static_cast<int>(bytes.size()), 0);
    }
    // The next n bytes, or fewer when the stream ends or the time runs out.
    std::string receive(std::size_t n) {
        std::string bytes;
        char buffer[256];
        for (int reads = 0; reads < 100 && bytes.size() < n; ++reads) {
            const int wanted = static_cast<int>(std::min(sizeof buffer, n - bytes.size()));
            const int got = ::recv(socket_, buffer, wanted, 0);
            if (got <= 0) break;
            bytes.append(buffer, static_cast<std::size_t>(got));
        }
        return bytes;
    }
    // As receive, for replies of many chunks.
    std::string receive_large(std::size_t n) {
        std::string bytes;
        std::vector<char> buffer(65536);
        for (std::size_t reads = 0; reads < 100 + n / 1024 && bytes.size() < n; ++reads) {
            const int wanted = static_cast<int>(std::min(buffer.size(), n - bytes.size()));
            const int got = ::recv(socket_, buffer.data(), wanted, 0);
            if (got <= 0) break;
            bytes.append(buffer.data(), static_cast<std::size_t>(got));
        }
        return bytes;
    }
    // What arrives until the stream ends or the time runs out; ended tells
    // whether the server ended the stream (FIN or reset).
    std::string receive_all(bool& ended) {
        std::string bytes;
        char buffer[256];
        for (int reads = 0; reads < 100; ++reads) {
            const int got = ::recv(socket_, buffer, sizeof buffer, 0);
            if (got > 0) {
                bytes.append(buffer, static_cast<std::size_t>(got));
                continue;
            }
            ended = got == 0 || WSAGetLastError() != WSAETIMEDOUT;
            return bytes;
        }
        ended = false;
        return bytes;
    }

private:
    SOCKET socket_;
};

// Waits, bounded, until the server holds the given number of connections.
bool wait_for_connections(const TcpServer& server, std::size_t count) {
    for (int tries = 0; tries < 500; ++tries) {
        if (server.connection_count() == count) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return false;
}

// Answers each line with "got <line>".
void answer(ConnectionId, Connection& connection) {
    const std::string line = connection.read_line();
    connection.write_line("got " + line);
}

TEST(TcpServerWindows, AnswersEachLineOnItsOwnConnection) {
    TcpServer server;
    server.set_request_handler(answer);
    server.start(kLoopback, 0);
    ASSERT_NE(server.bound_port(), 0);
    {
        Client first(server.bound_port());
        Client second(server.bound_port());
        first.send("one\r\ntwo\n");
        second.send("three\r\n");
        EXPECT_EQ(first.receive(18), "got one\r\ngot two\r\n");
        EXPECT_EQ(second.receive(11), "got three\r\n");
        server.stop();
        for (Client* client : {&first, &second}) {
            bool ended = false;
            EXPECT_EQ(client->receive_all(ended), "");
            EXPECT_TRUE(ended);
        }
    }
}

// The listener blocks in accept and every connection thread in a receive;
// nothing polls. A stop must still end them all well within its wait, or it
// throws StopTimeout.
TEST(TcpServerWindows, StopEndsABlockedAcceptAndBlockedReceives) {
    TcpServer server;
    server.set_request_handler(answer);
    server.start(kLoopback, 0);
    std::vector<std::unique_ptr<Client>> clients;
    for (int i = 0; i < 3; ++i) clients.push_back(std::make_unique<Client>(server.bound_port()));
    ASSERT_TRUE(wait_for_connections(server, 3));
    // Let every thread reach its blocking receive.
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    EXPECT_NO_THROW(server.stop());
    EXPECT_FALSE(server.active());
    EXPECT_EQ(server.connection_count(), 0u);
    for (const auto& client : clients) {
        bool ended = false;
        EXPECT_EQ(client->receive_all(ended), "");
        EXPECT_TRUE(ended);
    }
    // Started again on the same kind of address, it answers again.
    server.start(kLoopback, 0);
    Client again(server.bound_port());
    again.send("x\n");
    EXPECT_EQ(again.receive(7), "got x\r\n");
    server.stop();
}

// The server ends its connections itself, so they linger on its port; a new
// start there must still succeed.
TEST(TcpServerWindows, RestartsOnItsPortWhileItsLastConnectionsLinger) {
    TcpServer server;
    server.set_request_handler(answer);
    server.start(kLoopback, 0);
    const std::uint16_t port = server.bound_port();
    {
        Client client(port);
        client.send("x\n");
        EXPECT_EQ(client.receive(7), "got x\r\n");
        server.stop();
        bool ended = false;
        client.receive_all(ended);
    }
    EXPECT_NO_THROW(server.start(kLoopback, port));
    EXPECT_EQ(server.bound_port(), port);
}

// Receivers that pipeline long runs at the same moment, through a server
// whose budget holds one run buffer: most runs find it lent and are answered
// a chunk at a time, and every receiver still gets every byte as asked.
TEST(TcpServerWindows, PipeliningReceiversShareOneRunBufferAndGetEveryByte) {
    constexpr auto kChunk = static_cast<std::size_t>(kMaxChunkSize);
    const std::size_t size = static_cast<std::size_t>(kMaxRunChunks) * kChunk + 777;
    test_support::TempDir dir;
    Transfer transfer;
    ASSERT_TRUE(transfer.arm(dir.write_pattern_file("a.bin", size)));
    ProtocolHandler handler(transfer, OnEnd::keep_serving);
    TcpServer server;
    server.set_request_handler(
        [&handler](ConnectionId, Connection& connection) { handler.serve_requests(connection); });
    server.set_run_buffer_budget(kRunBufferBytes);
    server.start(kLoopback, 0);

    std::string request = "BEGIN\n";
    for (std::size_t chunk = 0; chunk * kChunk < size; ++chunk) {
        request += std::to_string(chunk * kChunk) + "\n";
    }
    const std::string expected =
        std::to_string(size) + "|a.bin\r\n" + test_support::pattern_bytes(0, size);
    constexpr std::size_t kReceivers = 4;
    std::vector<std::string> received(kReceivers);
    {
        std::vector<std::jthread> receivers;
        for (std::size_t i = 0; i < kReceivers; ++i) {
            receivers.emplace_back([&, i] {
                Client client(server.bound_port());
                client.send(request);
                received[i] = client.receive_large(expected.size());
            });
        }
    }
    for (std::size_t i = 0; i < kReceivers; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(received[i] == expected) << received[i].size() << " of " << expected.size();
    }
    EXPECT_EQ(server.run_buffer_bytes(), kRunBufferBytes);
}

TEST(TcpServerWindows, APortAnotherServerListensOnFailsToBind) {
    TcpServer holder;
    holder.start(kLoopback, 0);
    TcpServer second;
    try {
        second.start(kLoopback, holder.bound_port());
        ADD_FAILURE() << "bound a port that another server listens on";
    } catch (const BindFailed& error) {
        EXPECT_STREQ(error.what(), "Could not bind socket. Address and port are already in use.");
    }
    EXPECT_FALSE(second.active());
}

}  // namespace
}  // namespace filesend
