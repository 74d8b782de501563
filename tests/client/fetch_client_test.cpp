/*
 * Tests the fetch client over loopback connections against servers that follow a script. A script
 * plays the protocol by hand or through the ready file server: it reads the BEGIN line, sends a
 * header of size, bar and name, then answers request lines, which carry a decimal offset, with raw
 * file bytes. On the client, begin comes before fetch, which is refused until a header has
 * announced the size. The tests compare bytes, offsets, or the failure's text and type, and
 * receive timeouts keep a stalled exchange from hanging them.
 */
#include "client/fetch_client.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "client/chunk_sink.h"
#include "client/fetch_error.h"
#include "tests/support/pattern.h"
#include "tests/support/scripted_server.h"

namespace filesend {
namespace {

using namespace std::chrono_literals;
using test_support::file_server_script;
using test_support::pattern_bytes;
using test_support::ScriptedServer;
using test_support::ScriptPeer;

// What the callback saw: the bytes joined in the order of delivery and the offset given with each
// call, so that a repeated, skipped or reordered chunk shows.
struct Received {
    std::string bytes;
    std::vector<std::int64_t> offsets;
};

// Fetches the range from `from` up to but not including `to`, copying each delivered span within
// the callback. A depth of std::nullopt selects the one that follows the link; a number fixes how
// many requests may be in flight.
Received fetch_all(FetchClient& client, std::int64_t from, std::int64_t to,
                   std::optional<int> depth) {
    Received received;
    client.fetch(from, to, depth, [&](std::int64_t offset, std::span<const char> bytes) {
        received.offsets.push_back(offset);
        received.bytes.append(bytes.data(), bytes.size());
    });
    return received;
}

// Returns the text of the FetchError the action throws, or a fixed text that holds none of the
// expected phrases, so that an action that succeeds fails the caller's search. Other exceptions
// pass through to the test.
std::string failure_text(const std::function<void()>& action) {
    try {
        action();
    } catch (const FetchError& e) {
        return e.what();
    }
    return "(no failure)";
}

TEST(FetchClient, FetchesEveryByteInOrderAtEveryDepth) {
    const std::string content = pattern_bytes(0, 5 * 32768 + 123);
    // Depth 1 waits for each answer, 3 must refill its requests during the transfer, and 16 is
    // more than the six the file needs: 5 * 32768 + 123 bytes end in a chunk of 123 at offset
    // 163840.
    for (const int depth : {1, 3, 16}) {
        SCOPED_TRACE(depth);
        ScriptedServer server(file_server_script("a.bin", content));
        FetchClient client("127.0.0.1", server.port());
        client.set_receive_timeout(5s);
        const FileHeader header = client.begin();
        EXPECT_EQ(header.size, static_cast<std::int64_t>(content.size()));
        EXPECT_EQ(header.name, "a.bin");

        const Received received = fetch_all(client, 0, header.size, depth);
        EXPECT_TRUE(received.bytes == content);
        EXPECT_EQ(received.offsets,
                  (std::vector<std::int64_t>{0, 32768, 65536, 98304, 131072, 163840}));
        client.end();
    }
}

// Long enough for several rounds of the depth that follows the link, whose
// changes must neither repeat nor skip a request.
TEST(FetchClient, FetchesEveryByteWithTheDepthThatFollowsTheLink) {
    const std::string content = pattern_bytes(0, 16 * 1024 * 1024 + 123);
    ScriptedServer server(file_server_script("a.bin", content));
    FetchClient client("127.0.0.1", server.port());
    client.set_receive_timeout(5s);
    const FileHeader header = client.begin();
    const Received received = fetch_all(client, 0, header.size, std::nullopt);
    EXPECT_TRUE(received.bytes == content);
    // 16 MiB are 512 chunks, and the 123 bytes left over make one more, so 513 calls are due.
    ASSERT_EQ(received.offsets.size(), content.size() / 32768 + 1);
    for (std::size_t i = 0; i < received.offsets.size(); ++i) {
        ASSERT_EQ(received.offsets[i], static_cast<std::int64_t>(i) * 32768);
    }
    client.end();
}

TEST(FetchClient, FetchesARangeAndAnEmptyFile) {
    const std::string content = pattern_bytes(0, 100000);
    {
        ScriptedServer server(file_server_script("a.bin", content));
        FetchClient client("127.0.0.1", server.port());
        client.set_receive_timeout(5s);
        client.begin();
        // Offsets are those of the file, not of the range. From 32768 to 70000 there are 37232
        // bytes: one whole chunk, then 4464 bytes at 65536.
        const Received received = fetch_all(client, 32768, 70000, 4);
        EXPECT_TRUE(received.bytes == content.substr(32768, 70000 - 32768));
        EXPECT_EQ(received.offsets, (std::vector<std::int64_t>{32768, 65536}));
    }
    {
        ScriptedServer server(file_server_script("empty", ""));
        FetchClient client("127.0.0.1", server.port());
        client.set_receive_timeout(5s);
        EXPECT_EQ(client.begin().size, 0);
        // An empty range must return without a callback; waiting for an answer here would end in
        // the timeout.
        EXPECT_TRUE(fetch_all(client, 0, 0, 16).offsets.empty());
    }
}

TEST(FetchClient, KeepsDepthRequestsInFlightBeforeAnyAnswer) {
    const std::string content = pattern_bytes(0, 4 * 32768);
    int lines_before_first_answer = 0;
    ScriptedServer server([&](ScriptPeer& peer) {
        if (peer.read_line() != "BEGIN") return;
        peer.send(std::to_string(content.size()) + "|p\r\n");
        std::vector<std::int64_t> offsets;
        // Reads all four request lines before sending any content. A client that held back a
        // request until an answer came would leave both sides waiting, until its receive timeout
        // ends the fetch.
        for (int i = 0; i < 4; ++i) {
            const auto line = peer.read_line();
            if (!line) return;
            offsets.push_back(std::stoll(*line));
        }
        lines_before_first_answer = static_cast<int>(offsets.size());
        for (const std::int64_t offset : offsets) {
            peer.send(std::string_view(content).substr(static_cast<std::size_t>(offset), 32768));
        }
    });
    FetchClient client("127.0.0.1", server.port());
    client.set_receive_timeout(10s);
    client.begin();
    EXPECT_TRUE(fetch_all(client, 0, static_cast<std::int64_t>(content.size()), 4).bytes ==
                content);
    // Waits for the script to finish before reading the counter it writes, which no lock guards.
    server.join();
    EXPECT_EQ(lines_before_first_answer, 4);
}

// Offers new memory for every receive, just one chunk long, so that the
// start of a chunk left by one receive must travel to the next memory.
class MovingSink final : public ChunkSink {
public:
    // The pending bytes are those received but not yet taken. They sit at taken_end_ in the memory
    // offered last and are copied to the front of the other one, so the span returned starts with
    // them: 12000 bytes left pending become the first 12000 of the next span. The offset may be
    // reset only after the copy, and pending must stay below one chunk, or no room would be left
    // to receive into.
    std::span<char> receive_space(std::size_t pending) override {
        EXPECT_LT(pending, static_cast<std::size_t>(FetchClient::kChunkSize));
        std::vector<char>& next = memories_[offered_ % 2];
        const std::vector<char>& last = memories_[(offered_ + 1) % 2];
        std::copy_n(last.begin() + static_cast<std::ptrdiff_t>(taken_end_), pending, next.begin());
        ++offered_;
        taken_end_ = 0;
        return next;
    }
    // Takes the bytes from where the last take ended. offered_ has already moved past the memory
    // in use, so (offered_ + 1) % 2 finds it: after the first offer, offered_ is 1 and the index
    // 0.
    void take(std::size_t count) override {
        const std::vector<char>& current = memories_[(offered_ + 1) % 2];
        received.append(current.data() + taken_end_, count);
        takes.push_back(count);
        taken_end_ += count;
    }

    std::string received;
    std::vector<std::size_t> takes;

private:
    std::vector<char> memories_[2] = {std::vector<char>(FetchClient::kChunkSize),
                                      std::vector<char>(FetchClient::kChunkSize)};
    std::size_t offered_ = 0;
    std::size_t taken_end_ = 0;
};

TEST(FetchClient, HandsASinkWholeChunksThoughTheyArriveInPieces) {
    const std::string content = pattern_bytes(0, 3 * 32768 + 5000);
    ScriptedServer server([&](ScriptPeer& peer) {
        if (peer.read_line() != "BEGIN") return;
        peer.send(std::to_string(content.size()) + "|a.bin\r\n");
        while (const auto line = peer.read_line()) {
            const std::string chunk = content.substr(std::stoull(*line), 32768);
            // Pieces that end inside chunks, with time between them.
            for (std::size_t at = 0; at < chunk.size(); at += 12000) {
                // A full chunk goes out as 12000, 12000 and 8768 bytes, since substr cuts the last
                // piece at the chunk's end.
                peer.send(std::string_view(chunk).substr(at, 12000));
                std::this_thread::sleep_for(1ms);
            }
        }
    });
    FetchClient client("127.0.0.1", server.port());
    client.set_receive_timeout(5s);
    client.begin();
    MovingSink sink;
    // Neither end falls on a chunk boundary of the file: the range holds 102204 bytes, which are
    // three chunks counted from offset 1000 and 3900 bytes more.
    client.fetch(1000, static_cast<std::int64_t>(content.size()) - 100, 2, sink);
    EXPECT_TRUE(sink.received == content.substr(1000, content.size() - 1100));
    // Whole chunks only, but for the last one cut at the range's end.
    for (std::size_t i = 0; i + 1 < sink.takes.size(); ++i) EXPECT_EQ(sink.takes[i] % 32768, 0u);
}

TEST(FetchClient, ReportsAServerThatMisbehaves) {
    const std::string content = pattern_bytes(0, 3 * 32768);
    struct Case {
        const char* what;
        ScriptedServer::Script script;
        std::string says;
    };
    // The expected phrases carry figures that follow from the scripts: 40000 bytes sent leave
    // 40000 - 32768 = 7232 of the second chunk, and the word "surplus" is 7 bytes long.
    const Case cases[] = {
        {"closes mid-chunk", file_server_script("a.bin", content, 40000),
         "closed at offset 32768: 7232 of 32768 bytes"},
        {"closes within the header",
         [](ScriptPeer& peer) {
             peer.read_line();
             peer.send("98304|a.b");
         },
         "closed before the header line"},
        {"sends an endless header",
         [](ScriptPeer& peer) {
             peer.read_line();
             peer.send(std::string(20000, '7'));
             peer.read_line();
         },
         "longer than 16384 bytes"},
        {"sends a header without a bar",
         [](ScriptPeer& peer) {
             peer.read_line();
             peer.send("98304\r\n");
         },
         "no '|'"},
        {"sends more than asked",
         [&](ScriptPeer& peer) {
             peer.read_line();
             peer.send(std::to_string(content.size()) + "|a.bin\r\n");
             peer.read_line();
             peer.send(content.substr(0, 32768) + "surplus");
             peer.read_line();
         },
         "7 bytes more than were asked for"},
        {"sends bytes unasked after the header of an empty file",
         [](ScriptPeer& peer) {
             peer.read_line();
             peer.send("0|a.bin\r\nsurplus");
             peer.read_line();
         },
         "7 bytes more than were asked for"},
        {"falls silent",
         [](ScriptPeer& peer) {
             peer.read_line();
             peer.send("98304|a.bin\r\n");
             // Reads on without answering until the client hangs up; returning would close the
             // connection and give another failure than the timeout.
             while (peer.read_line()) {
             }
         },
         "No data from the server for 300 ms while waiting for offset 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedServer server(c.script);
        FetchClient client("127.0.0.1", server.port());
        client.set_receive_timeout(300ms);
        const std::string text = failure_text([&] {
            const FileHeader header = client.begin();
            // The first fetch stops after one chunk, or at the size of a smaller file, and the
            // second takes the rest, so that a failure can fall within either or between them.
            fetch_all(client, 0, header.size <= 32768 ? header.size : 32768, 1);
            if (header.size > 32768) fetch_all(client, 32768, header.size, 1);
        });
        EXPECT_NE(text.find(c.says), std::string::npos) << text;
    }
}

// A sender that ends the connection is gone, whether the receiver notices
// it on a receive or on the next send of its requests: either way the
// failure names the offset awaited and the bytes of it that had come, so
// that the transfer is described (and continued) as a broken-off one.
TEST(FetchClient, ASenderThatEndsTheConnectionEndsItAtTheOffsetAwaited) {
    const std::string content = pattern_bytes(0, 3 * 32768);
    struct Case {
        const char* what;
        test_support::AfterStop after;
    };
    const Case cases[] = {
        {"resets right after its last bytes", test_support::AfterStop::reset},
        {"closes right after its last bytes", test_support::AfterStop::close},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedServer server(
            file_server_script("a.bin", test_support::content_of(content), 32768, c.after));
        FetchClient client("127.0.0.1", server.port());
        client.set_receive_timeout(5s);
        const FileHeader header = client.begin();
        EXPECT_EQ(fetch_all(client, 0, 32768, 1).bytes.size(), 32768u);
        // The sender's end has come before the next requests go out.
        server.join();
        try {
            // The failure must name 32768, the oldest offset awaited, though with depth 2 there is
            // also a request for 65536 to send.
            fetch_all(client, 32768, header.size, 2);
            ADD_FAILURE() << "the fetch went on";
        } catch (const FetchConnectionEnded& ended) {
            EXPECT_EQ(ended.offset(), 32768);
            EXPECT_EQ(ended.bytes_arrived(), 0u);
            EXPECT_EQ(std::string(ended.what()).find("Sending"), std::string::npos) << ended.what();
        }
    }
}

// A sender that offers no file ends the connection after BEGIN with nothing
// sent; one that ends it within the header line breaks the protocol.
TEST(FetchClient, ASenderThatEndsTheConnectionBeforeAnyHeaderByteOffersNothing) {
    struct Case {
        const char* what;
        ScriptedServer::Script script;
        bool nothing_offered;
    };
    const Case cases[] = {
        {"closes after BEGIN", [](ScriptPeer& peer) { peer.read_line(); }, true},
        {"resets after BEGIN",
         [](ScriptPeer& peer) {
             peer.read_line();
             peer.reset_on_close();
         },
         true},
        {"closes at once", [](ScriptPeer&) {}, true},
        {"closes within the header",
         [](ScriptPeer& peer) {
             peer.read_line();
             peer.send("98304|a.b");
         },
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptedServer server(c.script);
        FetchClient client("127.0.0.1", server.port());
        client.set_receive_timeout(5s);
        try {
            client.begin();
            ADD_FAILURE() << "a header came";
        } catch (const FetchNothingOffered& nothing) {
            EXPECT_TRUE(c.nothing_offered) << nothing.what();
            EXPECT_TRUE(std::string(nothing.what()).starts_with("The sender offers no file"))
                << nothing.what();
        } catch (const FetchError& failure) {
            // A header begun and then cut off, such as 98304|a.b, must end here and not as an
            // empty offer.
            EXPECT_FALSE(c.nothing_offered) << failure.what();
        }
    }
}

TEST(FetchClient, AcceptsAHeaderLineUpToItsLimit) {
    for (const std::size_t length : {kMaxHeaderLineLength, kMaxHeaderLineLength + 1}) {
        SCOPED_TRACE(length);
        // The limit counts the line without its CR and LF: two characters are the 0 and the bar,
        // the rest is the name.
        const std::string line = "0|" + std::string(length - 2, 'n');
        ScriptedServer server([&](ScriptPeer& peer) {
            peer.read_line();
            // The CR and the LF arrive apart, so the CR waits for its LF.
            peer.send(line + "\r");
            // Until the LF comes, a line of the full length and its CR are one byte more than the
            // limit with no line end, and must not be refused yet.
            std::this_thread::sleep_for(20ms);
            peer.send("\n");
            peer.read_line();
        });
        FetchClient client("127.0.0.1", server.port());
        client.set_receive_timeout(5s);
        if (length == kMaxHeaderLineLength) {
            EXPECT_EQ(client.begin().name.size(), length - 2);
        } else {
            EXPECT_THROW(client.begin(), FetchError);
        }
    }
}

TEST(FetchClient, RefusesCallsOutsideTheAnnouncedFile) {
    ScriptedServer server(file_server_script("a.bin", pattern_bytes(0, 1000)));
    FetchClient client("127.0.0.1", server.port());
    client.set_receive_timeout(5s);
    const auto ignore = [](std::int64_t, std::span<const char>) {};
    EXPECT_THROW(client.fetch(0, 10, 1, ignore), std::logic_error);
    client.begin();
    // The range's end is exclusive: 1000 is the furthest this file of 1000 bytes allows, and 1001
    // is one too far.
    EXPECT_THROW(client.fetch(0, 1001, 1, ignore), std::invalid_argument);
    EXPECT_THROW(client.fetch(-1, 10, 1, ignore), std::invalid_argument);
    for (const int depth : {0, -1}) {
        EXPECT_THROW(client.fetch(0, 10, depth, ignore), std::invalid_argument) << depth;
    }
}

TEST(FetchClient, ConnectFailureNamesTheEndpoint) {
    std::uint16_t closed_port = 0;
    {
        // A port that was free a moment ago and has no listener now.
        ScriptedServer server([](ScriptPeer&) {});
        closed_port = server.port();
        // The constructor connects by itself, which gives the server a connection to serve;
        // destruction runs in reverse, this client first.
        FetchClient wake(std::string("127.0.0.1"), closed_port);
    }
    const std::string text = failure_text([&] { FetchClient("127.0.0.1", closed_port); });
    EXPECT_NE(text.find("Cannot connect to 127.0.0.1 port " + std::to_string(closed_port)),
              std::string::npos)
        << text;
}

}  // namespace
}  // namespace filesend
