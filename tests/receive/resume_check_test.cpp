// Which bytes of a part are compared before a resume: always its first and
// last 64 KiB, and samples between that stay under about 2 % of it.

#include "receive/resume_check.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace filesend {
namespace {

TEST(ResumeCheck, SamplesCoverBothEndsAndStayUnderTheShare) {
    constexpr std::int64_t kMiB = 1 << 20;
    const std::int64_t lengths[] = {
        1, 65536, 131072, 131073, 3 * kMiB, 100 * kMiB, (std::int64_t{4} << 30) + 10};
    for (const std::int64_t length : lengths) {
        SCOPED_TRACE(length);
        const std::vector<ByteRange> ranges = resume_check_ranges(length);
        ASSERT_FALSE(ranges.empty());
        EXPECT_EQ(ranges.front().from, 0);
        EXPECT_GE(ranges.front().to, std::min(length, kResumeCheckBytes));
        EXPECT_EQ(ranges.back().to, length);
        EXPECT_LE(ranges.back().from, std::max<std::int64_t>(0, length - kResumeCheckBytes));
        std::int64_t compared = 0;
        for (std::size_t i = 0; i < ranges.size(); ++i) {
            EXPECT_LT(ranges[i].from, ranges[i].to);
            if (i > 0) {
                EXPECT_GT(ranges[i].from, ranges[i - 1].to);  // apart, in order
            }
            compared += ranges[i].to - ranges[i].from;
        }
        EXPECT_LE(compared, std::max(2 * kResumeCheckBytes, length / kResumeCheckShareDivisor));
        // A long part is sampled between its ends too.
        if (length >= 100 * kMiB) {
            EXPECT_GT(ranges.size(), 2u);
        }
    }
}

}  // namespace
}  // namespace filesend
