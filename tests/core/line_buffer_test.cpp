/*
 * Checks how a byte stream is cut into lines when it arrives in receives of different sizes. The
 * helper copies input into the buffer's own receive space, commits what it copied and then drains
 * the lines that became whole. The parameterized test repeats each row with several receive sizes
 * and expects the same lines, the same leftover bytes or the same exception. A separate test
 * pushes far more data through one buffer to show that taken lines free their room.
 */
#include "core/line_buffer.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <vector>

#include "core/errors.h"

namespace filesend {
namespace {

constexpr auto kMaxLine = static_cast<std::size_t>(kMaxLineLength);

struct LinesCase {
    const char* name;
    std::string input;
    std::vector<std::string> lines;  // taken in order, then the input is used up
    bool too_long;                   // then LineTooLong instead of waiting for more
    std::size_t left_pending;        // bytes of an unfinished line left waiting
};

// Feeds `input` in receives of at most `piece` bytes, taking every line that
// becomes whole after each receive.
std::vector<std::string> take_all(LineBuffer& buffer, const std::string& input, std::size_t piece) {
    std::vector<std::string> lines;
    std::string line;
    for (std::size_t fed = 0; fed < input.size();) {
        const auto space = buffer.receive_space();
        // The smallest of the three limits counts: the piece size, the room offered and the input
        // left. An empty space would make this 0 and the loop would never advance.
        const std::size_t count = std::min({piece, space.size(), input.size() - fed});
        input.copy(space.data(), count, fed);
        buffer.commit(count);
        fed += count;
        while (buffer.take_line(line)) lines.push_back(line);
    }
    return lines;
}

class LineBufferTest : public testing::TestWithParam<LinesCase> {};

TEST_P(LineBufferTest, CutsLinesAlikeWhateverTheReceiveSizes) {
    const LinesCase& row = GetParam();
    // With 1 byte per receive, a CR and its LF arrive apart.
    for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, std::size_t{32768}}) {
        SCOPED_TRACE("receives of " + std::to_string(piece) + " bytes");
        LineBuffer buffer;
        if (row.too_long) {
            EXPECT_THROW(
                {
                    try {
                        take_all(buffer, row.input, piece);
                    } catch (const LineTooLong& error) {
                        EXPECT_STREQ(error.what(), "Max line length exceeded.");
                        // Rethrown so that EXPECT_THROW still sees the type.
                        throw;
                    }
                },
                LineTooLong);
            // After the throw the buffer is not looked at, so left_pending means nothing in these
            // rows.
            continue;
        }
        EXPECT_EQ(take_all(buffer, row.input, piece), row.lines);
        EXPECT_FALSE(buffer.has_line());
        EXPECT_EQ(buffer.pending(), row.left_pending);
    }
}

// The limit counts the bytes before the LF, a CR included: kMaxLine - 1 digits and a CR just fit,
// kMaxLine digits and a CR are one too many.
INSTANTIATE_TEST_SUITE_P(
    Rules, LineBufferTest,
    testing::Values(
        LinesCase{
            "LfAndCrLfEndLines", "BEGIN\r\n0\n\r\nEND\n", {"BEGIN", "0", "", "END"}, false, 0},
        LinesCase{"OnlyOneCrBeforeTheLfIsRemoved", "a\r\r\nb\rc\n", {"a\r", "b\rc"}, false, 0},
        LinesCase{"BytesAfterTheLastLfWait", "1\n23", {"1"}, false, 2},
        LinesCase{"LongestLineIsTaken",
                  std::string(kMaxLine - 1, '7') + "\r\n",
                  {std::string(kMaxLine - 1, '7')},
                  false,
                  0},
        LinesCase{"LongestUnfinishedLineWaits", std::string(kMaxLine, '7'), {}, false, kMaxLine},
        LinesCase{"OneByteTooManyBeforeTheLf", std::string(kMaxLine, ' ') + "1\n", {}, true, 0},
        LinesCase{"ACrCountsTowardsTheLimit", std::string(kMaxLine, '1') + "\r\n", {}, true, 0},
        LinesCase{"TooLongWithoutAnyLf", std::string(kMaxLine + 1, '1'), {}, true, 0}),
    [](const testing::TestParamInfo<LinesCase>& info) { return std::string(info.param.name); });

TEST(LineBuffer, ManyShortLinesThenALongOneReuseTheRoom) {
    // More lines than the buffer holds at once: taken lines must make room.
    std::string input;
    std::vector<std::string> expected;
    for (int i = 0; i < 20000; ++i) {
        // The largest value, 19999 * 32768 = 655327232, still fits a 32-bit int.
        expected.push_back(std::to_string(i * 32768));
        input += expected.back() + "\n";
    }
    expected.emplace_back(kMaxLine, 'x');
    input += expected.back() + "\n";
    LineBuffer buffer;
    EXPECT_EQ(take_all(buffer, input, 32768), expected);
}

}  // namespace
}  // namespace filesend
