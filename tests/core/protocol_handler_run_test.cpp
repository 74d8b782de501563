// Offset lines received together and answered as one run: the bytes, the
// status texts and the progress are those of answering them one at a time.

#include <chrono>
#include <functional>
#include <future>
#include <string>
#include <utility>
#include <vector>

#include "core/status_texts.h"
#include "tests/core/transfer_fixture.h"

namespace filesend {
namespace {

using test_support::pattern_bytes;

constexpr std::size_t kChunk = kMaxChunkSize;

std::string position_text(const std::string& word, long long size) {
    return "当前传输位置" + word + "/大小" + std::to_string(size);
}

std::string lines_of(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines) text += line + "\n";
    return text;
}

// Everything a receiver and a front end could see of answering an input.
struct Outcome {
    std::string written;
    std::size_t writes = 0;
    std::int32_t lines = 0;
    Failure failure;
    std::vector<std::string> texts;
    std::int32_t progress = 0;
};

// Answers the input until it fails or is used up, on a transfer of its own
// that serves the file; at most max_chunks chunks a call.
Outcome answer_all(const std::string& path, const std::string& input, std::int32_t max_chunks) {
    Transfer transfer;
    StateRecorder shown(transfer);
    ProtocolHandler handler(transfer, OnEnd::release_file);
    EXPECT_TRUE(transfer.arm(path));
    MemoryConnection connection(input);
    Outcome outcome;
    outcome.failure = failure_of([&] {
        for (int call = 0; call < 1000; ++call) {
            outcome.lines += handler.serve_requests(connection, max_chunks).lines;
        }
    });
    outcome.written = connection.written();
    outcome.writes = connection.writes().size();
    outcome.texts = shown.status_texts();
    outcome.progress = shown.progress_position();
    return outcome;
}

class ProtocolHandlerRunTest : public TransferFixture {};

TEST_F(ProtocolHandlerRunTest, ARunSendsTheBytesOfAnsweringItsLinesOneAtATime) {
    const std::size_t size = 4 * kChunk + 1000;
    const std::string blanks(12000, ' ');  // three such lines span two receives
    std::vector<std::string> seventy;
    for (std::size_t chunk = 0; chunk < 70; ++chunk)
        seventy.push_back(std::to_string(chunk * kChunk));
    struct Case {
        const char* name;
        std::size_t size;
        std::string input;
        std::size_t writes_together;
    };
    const std::vector<Case> cases = {
        {"contiguous", size, "BEGIN\n0\n32768\r\n65536\n98304\n131072\nEND\n", 2},
        {"broken by END", size, "0\n32768\nEND\n65536\n", 1},
        {"broken by BEGIN", size, "0\n32768\nBEGIN\n65536\n98304\n", 3},
        {"broken by CANCEL", size, "0\ncancel\n32768\n65536\n", 2},
        {"broken by a bad offset", size, "0\n32768\n65536x\n98304\n", 1},
        {"far and backwards offsets", size, "0\n32768\n98304\n131072\n0\n", 3},
        {"the same offset again", size, "0\n0\n", 2},
        {"past the end of the file", size, "65536\n98304\n131072\n163840\n", 1},
        {"an empty chunk at the end", 4 * kChunk, "65536\n98304\n131072\n163840\n", 1},
        {"a line without its LF", size, "0\n32768\n65536", 1},
        {"a line still arriving", size,
         blanks + "0\n" + blanks + "32768\n" + blanks + "65536\n98304\n", 2},
        {"a line too long", size, "0\n32768\n" + std::string(16385, ' ') + "65536\n", 1},
        {"letters in either case", size, "0\nx8000\n$10000\n0x18000\n", 1},
        {"more chunks than a run holds", 70 * kChunk, lines_of(seventy), 2},
        {"the largest offset", size, "0\n9223372036854775807\n", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.write_pattern_file("a.bin", c.size);
        const Outcome alone = answer_all(path, c.input, 1);
        const Outcome together = answer_all(path, c.input, kMaxRunChunks);

        EXPECT_TRUE(together.written == alone.written)  // no binary dump
            << together.written.size() << " bytes against " << alone.written.size();
        EXPECT_EQ(together.failure.kind, alone.failure.kind);
        EXPECT_EQ(together.failure.text, alone.failure.text);
        EXPECT_EQ(together.texts, alone.texts);
        EXPECT_EQ(together.progress, alone.progress);
        EXPECT_EQ(together.lines, alone.lines);
        EXPECT_EQ(together.writes, c.writes_together);
    }
}

// The write of a run fails part way: the chunks that went whole are
// answered, in order; the one cut short and those after it are not.
TEST_F(ProtocolHandlerRunTest, AWriteCutShortAnswersOnlyTheChunksThatWentWhole) {
    const std::int64_t size = 4 * kChunk + 1000;
    struct Case {
        std::size_t bytes_that_go;
        std::vector<std::string> positions;
    };
    const std::vector<Case> cases = {
        {100, {}},
        {2 * kChunk, {"0", "32768"}},
        {2 * kChunk + 100, {"0", "32768"}},
        {4 * kChunk + 999, {"0", "32768", "65536", "98304"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.bytes_that_go);
        arm_pattern_file("a.bin", static_cast<std::size_t>(size));
        const std::size_t texts_before = shown.status_texts().size();
        MemoryConnection connection("0\n32768\n65536\n98304\n131072\n");
        connection.fail_writes_after(c.bytes_that_go);

        const Failure failure = failure_of([&] { handler.serve_requests(connection); });

        EXPECT_EQ(failure.kind, "SocketError");
        EXPECT_TRUE(connection.written() == pattern_bytes(0, c.bytes_that_go));
        const std::vector<std::string> texts = shown.status_texts();
        std::vector<std::string> expected;
        for (const std::string& word : c.positions) expected.push_back(position_text(word, size));
        EXPECT_EQ(std::vector<std::string>(
                      texts.begin() + static_cast<std::ptrdiff_t>(texts_before), texts.end()),
                  expected);
        EXPECT_EQ(shown.progress_position(),
                  static_cast<std::int32_t>(c.positions.size() * kChunk));
        transfer.cancel();
    }
}

// A connection whose writes run a step of the test before the bytes go, as
// if they took that long on the wire.
class SlowWriteConnection : public MemoryConnection {
public:
    SlowWriteConnection(std::string input, std::function<void()> during_write)
        : MemoryConnection(std::move(input)), during_write_(std::move(during_write)) {}

    void write_bytes(std::span<const char> bytes) override {
        during_write_();
        MemoryConnection::write_bytes(bytes);
    }

private:
    std::function<void()> during_write_;
};

// The run's chunks were taken together before its write, so they all go; a
// Cancel or another receiver's END while they are on their way returns at
// once (nothing holds a lock across the write), and no position follows it.
TEST_F(ProtocolHandlerRunTest, CancelOrEndDuringARunWriteIsTheLastWord) {
    struct Case {
        const char* name;
        bool end_from_a_receiver;
        std::string_view status;
    };
    const std::vector<Case> cases = {
        {"Cancel", false, kStatusCancelled},
        {"END", true, kStatusCompleted},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        arm_pattern_file("a.bin", 5 * kChunk);
        bool stop_returned = false;
        Failure later_request;
        SlowWriteConnection run("0\n32768\n65536\n98304\n", [&] {
            auto stop = std::async(std::launch::async, [&] {
                if (c.end_from_a_receiver) {
                    MemoryConnection end("END\n");
                    handler.serve_requests(end);
                } else {
                    transfer.cancel();
                }
            });
            stop_returned = stop.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
            MemoryConnection later("0\n32768\n");
            later_request = failure_of([&] { handler.serve_requests(later); });
        });
        const std::size_t texts_before = shown.status_texts().size();

        EXPECT_THROW(handler.serve_requests(run), NoServedFile);

        EXPECT_TRUE(stop_returned);
        EXPECT_EQ(later_request.kind, "NoServedFile");
        ASSERT_EQ(run.writes().size(), 1u);
        EXPECT_TRUE(run.writes()[0] == pattern_bytes(0, 4 * kChunk));
        const std::vector<std::string> texts = shown.status_texts();
        ASSERT_GT(texts.size(), texts_before);
        EXPECT_EQ(texts.back(), c.status);
        EXPECT_EQ(shown.progress_position(), 0);
        EXPECT_FALSE(shown.armed());
    }
}

// A receiver that stalls across Cancel and a Send gets nothing of a run
// for the new arming, not even its first chunk.
TEST_F(ProtocolHandlerRunTest, ARunForAnotherArmingSendsNothing) {
    const std::string path = arm_pattern_file("a.bin", 4 * kChunk);
    MemoryConnection stalled("BEGIN\n0\n32768\n65536\n");
    handler.serve_requests(stalled);
    transfer.cancel();
    ASSERT_TRUE(transfer.arm(path));
    const std::size_t texts_before = shown.status_texts().size();

    const Failure failure = failure_of([&] { handler.serve_requests(stalled); });

    EXPECT_EQ(failure.kind, "NoServedFile");
    EXPECT_EQ(stalled.writes(), std::vector<std::string>{"131072|a.bin\r\n"});
    EXPECT_EQ(shown.status_texts().size(), texts_before);
    EXPECT_EQ(shown.progress_position(), 0);
}

}  // namespace
}  // namespace filesend
