// The fetch's pipeline: bytes received into it or pushed in pieces of any size
// come out written and hashed in order, and a failing write stops the
// receiving side.

#include "receive/chunk_pipeline.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <string>

#include "client/fetch_error.h"
#include "receive/sha256_digest.h"
#include "tests/support/pattern.h"
#include "tests/support/sha256.h"
#include "tests/support/wait_until.h"

namespace filesend {
namespace {

using test_support::pattern_bytes;
using test_support::sha256_of;

TEST(FetchPipeline, WritesAndHashesEveryByteInOrder) {
    const std::string bytes =
        pattern_bytes(0, 3 * ChunkPipeline::kBufferCount * ChunkPipeline::kBufferSize + 12345);
    const std::string prefix = "already in place";
    struct Case {
        const char* what;
        std::size_t piece;
        bool with_prefix;
    };
    const Case cases[] = {
        {"whole chunks", 32768, false},
        {"odd pieces", 7919, false},
        {"pieces larger than a buffer", ChunkPipeline::kBufferSize + 1, false},
        {"after a resumed prefix", 32768, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string written;
        Sha256Digest digest;
        {
            ChunkPipeline pipeline(
                [&](std::span<const char> piece) { written.append(piece.data(), piece.size()); },
                digest,
                c.with_prefix ? ChunkPipeline::PrefixHasher([&](Sha256Digest& prefix_digest) {
                    prefix_digest.update(prefix);
                })
                              : ChunkPipeline::PrefixHasher{});
            for (std::size_t at = 0; at < bytes.size(); at += c.piece) {
                pipeline.push(
                    std::span<const char>(bytes).subspan(at, std::min(c.piece, bytes.size() - at)));
            }
            pipeline.finish();
            EXPECT_EQ(pipeline.written(), static_cast<std::int64_t>(bytes.size()));
        }
        EXPECT_TRUE(written == bytes);
        EXPECT_EQ(digest.hex_digest(), sha256_of(c.with_prefix ? prefix + bytes : bytes));
    }
}

// A resumed part that is already whole hands over no buffer at all: the
// digest must still hold the whole prefix once finish() returns.
TEST(FetchPipeline, FinishWaitsForThePrefixWhenNothingWasPushed) {
    const std::string prefix = pattern_bytes(0, 3 * 65536);
    Sha256Digest digest;
    std::atomic<bool> finishing{false};
    std::atomic<bool> prefix_hashed{false};
    {
        ChunkPipeline pipeline(
            [](std::span<const char>) {}, digest,
            [&](Sha256Digest& prefix_digest) {
                // The prefix is hashed only once finish() is called.
                EXPECT_TRUE(test_support::wait_until([&] { return finishing.load(); }));
                prefix_digest.update(prefix);
                prefix_hashed = true;
            });
        finishing = true;
        pipeline.finish();
        EXPECT_TRUE(prefix_hashed);
        EXPECT_EQ(digest.hex_digest(), sha256_of(prefix));
    }
}

// The client receives straight into the pipeline's buffers. Where less than a
// chunk is left of one, the bytes of a chunk not yet whole move to the front
// of the next, and only bytes taken are ever written.
TEST(FetchPipeline, BytesNotYetTakenMoveToTheNextBuffer) {
    const std::string bytes = pattern_bytes(0, 2 * ChunkPipeline::kBufferSize);
    const std::size_t first = ChunkPipeline::kBufferSize - 1000;
    const std::size_t pending = 100;
    std::string written;
    Sha256Digest digest;
    {
        ChunkPipeline pipeline(
            [&](std::span<const char> piece) { written.append(piece.data(), piece.size()); },
            digest);
        std::span<char> space = pipeline.receive_space(0);
        ASSERT_EQ(space.size(), ChunkPipeline::kBufferSize);
        std::copy_n(bytes.data(), first + pending, space.data());
        pipeline.take(first);

        space = pipeline.receive_space(pending);
        ASSERT_EQ(space.size(), ChunkPipeline::kBufferSize);
        EXPECT_EQ(std::string(space.data(), pending), bytes.substr(first, pending));
        const std::size_t second = space.size();
        std::copy_n(bytes.data() + first + pending, second - pending, space.data() + pending);
        pipeline.take(second);

        // The rest, and bytes received beyond it that are never taken.
        const std::size_t rest = bytes.size() - first - second;
        space = pipeline.receive_space(0);
        std::copy_n(bytes.data() + first + second, rest, space.data());
        std::fill_n(space.data() + rest, 10, 'x');
        pipeline.take(rest);
        pipeline.finish();
        EXPECT_EQ(pipeline.written(), static_cast<std::int64_t>(bytes.size()));
    }
    EXPECT_TRUE(written == bytes);
    EXPECT_EQ(digest.hex_digest(), sha256_of(bytes));
}

TEST(FetchPipeline, AFailedWriteReachesTheReceivingSide) {
    const std::string bytes = pattern_bytes(0, ChunkPipeline::kBufferSize);
    Sha256Digest digest;
    int writes = 0;
    ChunkPipeline pipeline(
        [&](std::span<const char>) {
            if (++writes == 2) throw FetchError("disk full");
        },
        digest);
    // The receiving side learns of it at the latest when every buffer is taken.
    const auto push_all = [&] {
        for (std::size_t i = 0; i < 4 * ChunkPipeline::kBufferCount; ++i) pipeline.push(bytes);
        pipeline.finish();
    };
    EXPECT_THROW(push_all(), FetchError);
    EXPECT_EQ(pipeline.written(), static_cast<std::int64_t>(bytes.size()));
}

}  // namespace
}  // namespace filesend
