// Send racing a receiver's END, and a chunk whose send outlasts an END: what
// the front ends show must always be the state of the served file.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <latch>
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

// A connection whose chunk send runs a step of the test first, as if the
// chunk took that long on the wire.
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

    EXPECT_EQ(chunk.writes().size(), 1u);  // the chunk itself was read before the END
    EXPECT_EQ(shown.status_text(), kStatusCompleted);
    EXPECT_EQ(shown.progress_position(), 0);
    EXPECT_FALSE(shown.armed());
}

}  // namespace
}  // namespace filesend
