/*
 * Drives the byte loop and the EINTR retry with scripted call results instead of real descriptors.
 * Each table row lists what successive calls return, and a lambda stands in for the system call:
 * it plays the next entry, sets errno or copies bytes, and counts itself. The test then compares
 * the outcome's count and errno, the number of calls and the target's bytes with the row.
 */
#include "base/io_loop.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstddef>
#include <span>
#include <string>
#include <vector>

namespace filesend {
namespace {

// One call of the system as a test scripts it: the count it returns and, when
// negative, the errno it leaves.
struct Call {
    long result;
    int error = 0;
};

struct LoopCase {
    const char* name;
    std::vector<Call> calls;
    std::size_t expected_done;
    int expected_error;
    std::size_t expected_calls;
};

// Every call copies its count of bytes from where the loop says the rest
// begins, so that a loop that loses its place shows in the bytes.
class IoLoopTest : public testing::TestWithParam<LoopCase> {};

TEST_P(IoLoopTest, MovesTheBytesInOrderAndStopsWhereTheCallsSay) {
    const LoopCase& row = GetParam();
    const std::string source = "0123456789";
    std::string target(source.size(), '.');
    std::size_t calls = 0;
    const IoOutcome outcome =
        io_all_bytes(std::span<const char>(source), [&](std::span<const char> rest) -> long {
            if (calls >= row.calls.size()) {
                ADD_FAILURE() << "called more often than scripted";
                // A surplus call fails with an errno other than EINTR, since an interruption would
                // be repeated and the loop might never end.
                errno = EBADF;
                return -1;
            }
            const Call call = row.calls[calls++];
            if (call.result < 0) {
                errno = call.error;
                return call.result;
            }
            // The place is derived from what is left: after moves of 3 and 1 the rest holds 6
            // bytes, so the next copy starts at 10 - 6 = 4.
            const std::size_t at = source.size() - rest.size();
            target.replace(at, static_cast<std::size_t>(call.result), rest.data(),
                           static_cast<std::size_t>(call.result));
            return call.result;
        });
    EXPECT_EQ(outcome.done, row.expected_done);
    EXPECT_EQ(outcome.error, row.expected_error);
    EXPECT_EQ(calls, row.expected_calls);
    EXPECT_EQ(target.substr(0, outcome.done), source.substr(0, outcome.done));
    // Past the reported count the dots must be untouched: after 4 bytes and EPIPE, six dots
    // remain.
    EXPECT_EQ(target.substr(outcome.done), std::string(source.size() - outcome.done, '.'));
}

INSTANTIATE_TEST_SUITE_P(
    Calls, IoLoopTest,
    testing::Values(
        LoopCase{"AllAtOnce", {{10}}, 10, 0, 1},
        LoopCase{"PartialMoves", {{3}, {1}, {6}}, 10, 0, 3},
        LoopCase{"InterruptedCallsAreRepeated", {{-1, EINTR}, {4}, {-1, EINTR}, {6}}, 10, 0, 4},
        LoopCase{"FailureStopsWithItsErrno", {{4}, {-1, EPIPE}}, 4, EPIPE, 2},
        LoopCase{"NothingMovedIsTheEnd", {{7}, {0}}, 7, 0, 2}),
    [](const testing::TestParamInfo<LoopCase>& info) { return std::string(info.param.name); });

TEST(IoLoop, RetryInterruptedReturnsTheFirstOtherResult) {
    int calls = 0;
    const long result = retry_interrupted([&]() -> long {
        ++calls;
        // Two interruptions are swallowed; the third call fails with EAGAIN, which must come back
        // with errno intact.
        if (calls < 3) {
            errno = EINTR;
            return -1;
        }
        errno = EAGAIN;
        return -1;
    });
    EXPECT_EQ(result, -1);
    EXPECT_EQ(errno, EAGAIN);
    EXPECT_EQ(calls, 3);
}

}  // namespace
}  // namespace filesend
