/*
 * Checks that a RunBufferPool lends whole buffers up to its byte budget, then refuses, and lends
 * again what comes back. A buffer counts as lent while its lease lives, so the tests steer the
 * pool by dropping, moving and resetting leases, and read the effect from buffers_lent() and
 * bytes_made().
 */
#include "net/run_buffer_pool.h"

#include <gtest/gtest.h>

#include <optional>
#include <set>
#include <vector>

namespace filesend {
namespace {

// Takes every buffer the pool lends, at most `bound` of them.
std::vector<RunBufferPool::Lease> take_all(RunBufferPool& pool, std::size_t bound) {
    std::vector<RunBufferPool::Lease> leases;
    // The bound ends the loop even if the pool never refuses, so a budget that is not kept shows
    // as a wrong count instead of endless allocation.
    while (leases.size() < bound) {
        std::optional<RunBufferPool::Lease> lease = pool.try_take();
        if (!lease) break;
        leases.push_back(std::move(*lease));
    }
    return leases;
}

TEST(RunBufferPoolTest, LendsNoMoreThanTheBudgetHoldsInWholeBuffers) {
    struct Case {
        const char* name;
        std::size_t budget;
        std::size_t buffers;
    };
    // Budgets round down to whole buffers: one byte short of a buffer lends none, and three
    // buffers plus 5 bytes lend three.
    const Case cases[] = {{"no budget", 0, 0},
                          {"less than one buffer", kRunBufferBytes - 1, 0},
                          {"one buffer", kRunBufferBytes, 1},
                          {"three and a bit", 3 * kRunBufferBytes + 5, 3},
                          {"the service's", kRunBufferBudgetBytes, 8}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RunBufferPool pool(c.budget);
        const std::vector<RunBufferPool::Lease> leases = take_all(pool, 100);
        EXPECT_EQ(leases.size(), c.buffers);
        EXPECT_EQ(pool.buffers_lent(), c.buffers);
        EXPECT_EQ(pool.bytes_made(), c.buffers * kRunBufferBytes);
        EXPECT_LE(pool.bytes_made(), c.budget);
        // Equal addresses collapse in the set, so a size below the count means one buffer was lent
        // twice at once.
        std::set<const char*> distinct;
        for (const RunBufferPool::Lease& lease : leases) {
            EXPECT_EQ(lease.bytes().size(), kRunBufferBytes);
            distinct.insert(lease.bytes().data());
        }
        EXPECT_EQ(distinct.size(), c.buffers);
    }
}

// A buffer given back is lent again, never a new one made beside it.
TEST(RunBufferPoolTest, ABufferGivenBackIsLentAgain) {
    RunBufferPool pool(2 * kRunBufferBytes);
    std::vector<RunBufferPool::Lease> leases = take_all(pool, 10);
    ASSERT_EQ(leases.size(), 2u);
    // Noted before pop_back() destroys the lease, to be compared with the next one lent.
    const char* returned = leases.back().bytes().data();
    leases.pop_back();
    EXPECT_EQ(pool.buffers_lent(), 1u);
    std::optional<RunBufferPool::Lease> again = pool.try_take();
    ASSERT_TRUE(again);
    EXPECT_EQ(again->bytes().data(), returned);
    EXPECT_FALSE(pool.try_take());
    EXPECT_EQ(pool.bytes_made(), 2 * kRunBufferBytes);

    // A lease moved onto another gives the other's buffer back.
    leases.front() = std::move(*again);
    // The front lease gave up its own buffer and took over the other's, so one of the two is still
    // out.
    EXPECT_EQ(pool.buffers_lent(), 1u);
    leases.clear();
    again.reset();
    EXPECT_EQ(pool.buffers_lent(), 0u);
    // Giving buffers back does not lower this count: both stay made.
    EXPECT_EQ(pool.bytes_made(), 2 * kRunBufferBytes);
}

}  // namespace
}  // namespace filesend
