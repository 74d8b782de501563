// Send racing a receiver's END, and a chunk whose send outlasts an END: what
// the front ends show must always be the state of the served file.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <future>
#include <latch>
#include <span>
#include <string>
#include <thread>
#include <utility>

#include "core/status_texts.h"
#include "tests/core/transfer_fixture.h"

namespace filesend {
namespace {

class StateRaceTest : public TransferFixture {};

// A receiver's END arrives while Send is arming the next file. Whichever
// of the two takes effect last, the state shown (which sets the buttons)
// must be the state of the served file. The END runs on its own thread and is given a moment to
// finish inside the Send; a transfer that makes each step one waits for
// the Send instead.
TEST_F(StateRaceTest, EndDuringSendLeavesTheButtonsShowingTheFilesState) {
    const std::string next = dir.write_pattern_file("next.bin", 4096);
    std::jthread end;
    shown.on_next_change = [&] {
        std::latch done(1);
        end = std::jthread([&] {
            MemoryConnection connection("END\n");
            answer(connection);
            done.count_down();
        });
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        while (!done.try_wait() && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::yield();
        }
    };
    ASSERT_TRUE(transfer.arm(next));
    end.join();

    EXPECT_EQ(shown.armed(), transfer.armed());
}

// A connection whose send runs a step of the test before the bytes go, as
// if they took that long on the wire.
class SlowSendConnection : public MemoryConnection {
public:
    SlowSendConnection(std::string input, std::function<void()> during_send)
        : MemoryConnection(std::move(input)), during_send_(std::move(during_send)) {}

    void write_bytes(std::span<const char> bytes) override {
        during_send_();
        MemoryConnection::write_bytes(bytes);
    }

private:
    std::function<void()> during_send_;
};

TEST_F(StateRaceTest, ChunkSentAcrossAnEndChangesNeitherStatusNorProgress) {
    arm_pattern_file("a.bin", 70000);
    MemoryConnection end("END\n");
    SlowSendConnection chunk("0\n", [&] { answer(end); });

    EXPECT_THROW(answer(chunk), NoServedFile);

    // The chunk still goes out whole, from the file it was taken from.
    ASSERT_EQ(chunk.writes().size(), 1u);
    EXPECT_TRUE(chunk.writes()[0] == test_support::pattern_bytes(0, kMaxChunkSize));
    EXPECT_EQ(shown.status_text(), kStatusCompleted);
    EXPECT_EQ(shown.progress_position(), 0);
    EXPECT_FALSE(shown.armed());
}

// A Cancel while a chunk is on its way to a slow receiver returns without
// waiting for it, a request after it finds no file, and the file and its
// lock go at once: another program may open the file the user gave up
// however long the receiver takes.
TEST_F(StateRaceTest, CancelLetsTheFileGoWithoutWaitingForAChunkOnItsWay) {
    const std::string path = arm_pattern_file("a.bin", 100000);
    bool cancel_returned = false;
    Failure later_request;
    Failure other_open;
    SlowSendConnection chunk("40000\n", [&] {
        auto cancel = std::async(std::launch::async, [&] { transfer.cancel(); });
        cancel_returned = cancel.wait_for(std::chrono::seconds(5)) == std::future_status::ready;
        MemoryConnection later("0\n");
        later_request = failure_of([&] { answer(later); });
        other_open = failure_of([&] { ServedFile{path}; });
    });

    EXPECT_THROW(answer(chunk), NoServedFile);  // no position after the Cancel

    EXPECT_TRUE(cancel_returned);
    EXPECT_EQ(later_request.kind, "NoServedFile");
    EXPECT_EQ(other_open.kind, "none") << other_open.text;  // while the chunk is on its way
    ASSERT_EQ(chunk.writes().size(), 1u);
    EXPECT_TRUE(chunk.writes()[0] == test_support::pattern_bytes(40000, kMaxChunkSize));
    EXPECT_EQ(shown.status_text(), kStatusCancelled);
}

}  // namespace
}  // namespace filesend
