// Real clients against the file service on a loopback port.

#include "service/file_service.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "core/errors.h"
#include "core/served_file.h"
#include "net/listen_addresses.h"
#include "tests/support/loopback_client.h"
#include "tests/support/state_recorder.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace filesend {
namespace {

using namespace std::chrono_literals;
using test_support::LoopbackClient;
using test_support::wait_until;

constexpr std::size_t kChunk = static_cast<std::size_t>(kMaxChunkSize);

// The service serving one armed file on a port the system picked.
class ServedTransfer {
public:
    explicit ServedTransfer(std::size_t size) : file("a.bin", size) {
        service.set_change_listener(shown.listener());
        if (!service.arm(file.path())) throw std::runtime_error("not armed");
        service.start_on_any_port();
    }

    std::uint16_t port() const { return service.port(); }
    std::string header() const { return std::to_string(file.bytes().size()) + "|a.bin\r\n"; }
    std::string chunk_at(std::size_t offset) const {
        return file.bytes().substr(offset, std::min(kChunk, file.bytes().size() - offset));
    }

    test_support::PatternFile file;
    // Before the service, whose connection threads report to it until the
    // service is gone.
    StateRecorder shown;
    FileService service;
};

TEST(FileServiceTest, ClientFetchesTheWholeFileAndEndsTheTransfer) {
    ServedTransfer served(70000);
    LoopbackClient client(served.port());
    // The first two lines arrive in one packet and are answered in order.
    client.send("BEGIN\r\n0\r\n");
    EXPECT_EQ(client.receive(served.header().size()).bytes, served.header());
    EXPECT_EQ(client.receive(kChunk).bytes, served.chunk_at(0));
    client.send("32768\n");
    EXPECT_EQ(client.receive(kChunk).bytes, served.chunk_at(32768));
    client.send("65536\r\n");
    EXPECT_EQ(client.receive(70000 - 65536).bytes, served.chunk_at(65536));
    EXPECT_TRUE(wait_until([&] { return served.shown.progress_position() == 70000; }));

    client.send("END\r\n");
    EXPECT_TRUE(wait_until([&] { return served.shown.status_text() == "传输完成..."; }));
    EXPECT_FALSE(served.service.display_state().armed);
    test_support::ReadResult after = client.receive_until_end(200ms);
    EXPECT_TRUE(after.bytes.empty());
    EXPECT_FALSE(after.end_of_stream) << "END must leave the connection open";
    EXPECT_EQ(served.service.receiver_count(), 1u);
}

TEST(FileServiceTest, FailingRequestsEndTheConnectionSilently) {
    ServedTransfer served(100);
    const std::string longest_offset_line =
        std::string(static_cast<std::size_t>(kMaxLineLength) - 1, ' ') + "0";
    LoopbackClient answered(served.port());
    answered.send(longest_offset_line + "\n");
    EXPECT_EQ(answered.receive(100).bytes, served.file.bytes());

    struct Case {
        const char* name;
        std::string bytes;
    };
    const Case cases[] = {
        {"line one byte too long", " " + longest_offset_line + "\n"},
        {"longest line plus CR", longest_offset_line + "\r\n"},
        {"no command and no number", "hello\r\n"},
        {"command with a blank", "BEGIN \r\n"},
        {"offset past the end", "101\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        LoopbackClient refused(served.port());
        refused.send(c.bytes);
        EXPECT_TRUE(refused.ends_silently(5s));
    }
    EXPECT_TRUE(wait_until([&] { return served.service.receiver_count() == 1; }));
    EXPECT_EQ(served.shown.progress_position(), 100);
}

// A reply is held back while the next request is already buffered, so that
// the two can share segments; when that request answers with nothing, the
// held-back bytes must still leave before the connection waits again. Left
// held, the kernel would send them only on its own timer, at least 200 ms
// later, which the client's 150 ms read limit catches.
TEST(FileServiceTest, ChunksFollowedByRequestsWithoutReplyStillArrive) {
    ServedTransfer served(kChunk + 100);
    for (const char* last_line : {"CANCEL\n", "END\n"}) {
        LoopbackClient client(served.port(), 150ms);
        client.send(std::string("0\n32768\n") + last_line);
        EXPECT_EQ(client.receive(kChunk).bytes, served.chunk_at(0)) << last_line;
        const test_support::ReadResult second = client.receive(100);
        EXPECT_FALSE(second.timed_out) << last_line;
        EXPECT_EQ(second.bytes, served.chunk_at(32768)) << last_line;
    }
}

// A receiver that stops reading keeps its connection's send waiting for
// ever. Cancel, or another receiver's END, must still let the file go at
// once, so that another program (or another Send) can open it.
TEST(FileServiceTest, TheFileGoesAtCancelOrEndWhileAReceiverStallsASend) {
    constexpr std::size_t kChunks = 2048;  // 64 MiB, far more than the socket buffers hold
    struct Case {
        const char* name;
        std::function<void(FileService&)> give_up;
    };
    const Case cases[] = {
        {"Cancel", [](FileService& service) { service.cancel(); }},
        {"another receiver's END",
         [](FileService& service) {
             LoopbackClient ending(service.port());
             ending.send("END\n");
             EXPECT_TRUE(wait_until([&] { return !service.display_state().armed; }));
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::TempDir dir;
        const std::string path = dir.write_sparse_file("big.bin", kChunks * kChunk, 0, "x");
        FileService service;
        ASSERT_TRUE(service.arm(path));
        service.start_on_any_port("127.0.0.1");
        LoopbackClient stalled(service.port());
        std::string requests;
        for (std::size_t i = 0; i < kChunks; ++i) requests += std::to_string(i * kChunk) + "\n";
        stalled.send(requests);
        ASSERT_TRUE(wait_until([&] { return service.display_state().progress_position > 0; }));
        // Until the sends wait for the receiver: the progress stops changing.
        ASSERT_TRUE(
            test_support::wait_until_stalled([&] { return service.display_state().change_count; }));

        c.give_up(service);
        EXPECT_TRUE(wait_until([&] {
            try {
                const ServedFile reopened(path);
                return true;
            } catch (const OpenFailed&) {
                return false;
            }
        }));
        EXPECT_LT(service.display_state().progress_position, static_cast<int>(kChunks * kChunk));
    }
}

TEST(FileServiceTest, ClientLeavingMidLineChangesNothing) {
    ServedTransfer served(100);
    LoopbackClient client(served.port());
    client.send("BEGIN\n");
    EXPECT_EQ(client.receive(served.header().size()).bytes, served.header());
    ASSERT_TRUE(wait_until([&] { return served.shown.status_text() == "准备传输..."; }));
    const std::size_t texts_before = served.shown.status_texts().size();

    client.send("5");
    client.shutdown_send();
    EXPECT_TRUE(client.ends_silently(5s));
    EXPECT_TRUE(wait_until([&] { return served.service.receiver_count() == 0; }));
    EXPECT_EQ(served.shown.status_texts().size(), texts_before);
    EXPECT_EQ(served.shown.progress_position(), 0);
    EXPECT_TRUE(served.service.display_state().armed);
}

TEST(FileServiceTest, ResetWhileChunksAreInFlightEndsOnlyThatConnection) {
    ServedTransfer served(4 * kChunk);
    LoopbackClient steady(served.port());
    {
        LoopbackClient resetting(served.port());
        std::string requests;
        for (int i = 0; i < 400; ++i) requests += std::to_string((i % 4) * kChunk) + "\n";
        resetting.send(requests);
        EXPECT_EQ(resetting.receive(kChunk + 1000).bytes.size(), kChunk + 1000);
        resetting.reset();
    }
    EXPECT_TRUE(wait_until([&] { return served.service.receiver_count() == 1; }));
    steady.send("98304\n");
    EXPECT_EQ(steady.receive(kChunk).bytes, served.chunk_at(98304));
    EXPECT_TRUE(served.service.display_state().armed);
}

// Fetches the whole file with a few requests in flight; true when every byte
// matched.
bool fetch_whole_file(std::uint16_t port, const ServedTransfer& served, std::string& problem) {
    constexpr std::size_t kInFlight = 8;
    const std::string& expected = served.file.bytes();
    LoopbackClient client(port, 20s);
    client.send("begin\n");
    if (client.receive(served.header().size()).bytes != served.header()) {
        problem = "header";
        return false;
    }
    std::vector<char> received(kInFlight * kChunk);
    for (std::size_t offset = 0; offset < expected.size(); offset += kInFlight * kChunk) {
        std::string lines;
        std::size_t wanted = 0;
        for (std::size_t i = 0; i < kInFlight && offset + i * kChunk < expected.size(); ++i) {
            lines += std::to_string(offset + i * kChunk) + "\r\n";
            wanted += std::min(kChunk, expected.size() - offset - i * kChunk);
        }
        client.send(lines);
        if (client.receive_into(received.data(), wanted) != wanted ||
            std::memcmp(received.data(), expected.data() + offset, wanted) != 0) {
            problem = "bytes at " + std::to_string(offset);
            return false;
        }
    }
    return true;
}

TEST(FileServiceTest, EightClientsFetchALargeFileAtOnce) {
    constexpr std::size_t kSize = 64u * 1024 * 1024;
    constexpr int kClients = 8;
    ServedTransfer served(kSize);
    std::vector<std::string> problems(kClients);
    std::vector<int> complete(kClients, 0);
    {
        std::vector<std::jthread> clients;
        for (int i = 0; i < kClients; ++i) {
            clients.emplace_back([&, i] {
                complete[i] = fetch_whole_file(served.port(), served, problems[i]) ? 1 : 0;
            });
        }
    }
    for (int i = 0; i < kClients; ++i) EXPECT_EQ(complete[i], 1) << i << ": " << problems[i];
    // Every chunk of every client was counted, clamped to the file's size.
    EXPECT_TRUE(wait_until(
        [&] { return served.shown.progress_position() == static_cast<std::int32_t>(kSize); }));

    LoopbackClient closing(served.port());
    closing.send("End\n");
    // A chunk reported after the END finds no file, so nothing can follow
    // the END's own texts.
    EXPECT_TRUE(wait_until([&] { return served.shown.status_text() == "传输完成..."; }));
    EXPECT_FALSE(served.shown.armed());
}

// The listening socket's local address for the port, as the kernel lists
// it (hexadecimal, e.g. "0100007F" for 127.0.0.1); empty when none listens.
std::string listening_address(std::uint16_t port) {
    std::ifstream table("/proc/net/tcp");
    std::string line;
    char wanted_port[8];
    std::snprintf(wanted_port, sizeof wanted_port, ":%04X", static_cast<unsigned>(port));
    while (std::getline(table, line)) {
        std::istringstream fields(line);
        std::string slot, local, remote, state;
        fields >> slot >> local >> remote >> state;
        if (state == "0A" && local.ends_with(wanted_port)) return local.substr(0, 8);
    }
    return {};
}

TEST(FileServiceListenAddress, ListensWhereAskedAndSaysWhereReceiversConnect) {
    struct Case {
        const char* name;
        std::string address;
        std::string listed;
        std::vector<std::string> connect_to;
    };
    const Case cases[] = {{"every interface", "", "00000000", listen_addresses()},
                          {"every interface, given", "0.0.0.0", "00000000", listen_addresses()},
                          {"loopback only", "127.0.0.1", "0100007F", {"127.0.0.1"}}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::PatternFile file("a.bin", 10);
        FileService service;
        EXPECT_TRUE(service.connect_addresses().empty());
        ASSERT_TRUE(service.arm(file.path()));
        service.start_on_any_port(c.address);
        EXPECT_EQ(listening_address(service.port()), c.listed);
        EXPECT_EQ(service.connect_addresses(), c.connect_to);
        LoopbackClient client(service.port());
        client.send("BEGIN\n");
        EXPECT_EQ(client.receive(10).bytes, "10|a.bin\r\n");
        service.stop();
        EXPECT_TRUE(service.connect_addresses().empty());
    }
}

TEST(FileServiceListenAddress, RefusesAnAddressNoReceiverCanConnectToAndStaysStopped) {
    FileService service;
    for (const std::string address :
         {"localhost", "1.2.3", "::1", "127.0.0.1 ", "255.255.255.255", "224.0.0.1"}) {
        SCOPED_TRACE(address);
        EXPECT_THROW(service.start(9925, address), NotAnAddress);
        EXPECT_FALSE(service.listening());
    }
}

}  // namespace
}  // namespace filesend
