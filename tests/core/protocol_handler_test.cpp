/*
 * Drives the protocol handler over in-memory connections, one request line per answer call, and
 * compares the bytes written with what a front end would be shown: status texts, their kind,
 * progress and the armed state. Most tests arm a file first, then feed lines and look at both
 * sides after each step. Transfer and recorder are shared by the connections of a test, so
 * progress and texts carry over from one loop round to the next, and many checks therefore compare
 * against a count taken just before the request.
 */
#include "core/protocol_handler.h"

#include <string>
#include <vector>

#include "tests/core/transfer_fixture.h"

namespace filesend {
namespace {

using test_support::pattern_bytes;

// The position is passed as text because the status repeats the request line, upper-cased, and not
// the number it stands for: "0x64" on a file of 1000 bytes is shown as 0X64.
std::string position_text(const std::string& word, long long size) {
    return "当前传输位置" + word + "/大小" + std::to_string(size);
}

class ProtocolHandlerTest : public TransferFixture {};

TEST_F(ProtocolHandlerTest, WorkedExampleAnswersEachLineInOrder) {
    arm_pattern_file("a.bin", 70000);
    // Line ends are mixed and "end" is in lower case on purpose; all five lines are there from the
    // start, yet each answer must take just one.
    MemoryConnection connection("BEGIN\r\n0\r\n32768\n65536\r\nend\r\n");

    struct Step {
        std::string reply;
        std::string status;
        StatusKind kind;
        int progress;
    };
    // A chunk is 32768 bytes or what is left of the file: at 65536 that is 70000 - 65536 = 4464
    // bytes, which brings the progress to exactly 70000.
    const std::vector<Step> steps = {
        {"70000|a.bin\r\n", "准备传输...", StatusKind::preparing, 0},
        {pattern_bytes(0, 32768), position_text("0", 70000), StatusKind::position, 32768},
        {pattern_bytes(32768, 32768), position_text("32768", 70000), StatusKind::position, 65536},
        {pattern_bytes(65536, 4464), position_text("65536", 70000), StatusKind::position, 70000},
    };
    for (std::size_t i = 0; i < steps.size(); ++i) {
        SCOPED_TRACE(i);
        answer(connection);
        ASSERT_EQ(connection.writes().size(), i + 1);
        EXPECT_TRUE(connection.writes()[i] == steps[i].reply);  // no binary dump on failure
        EXPECT_EQ(connection.writes()[i].size(), steps[i].reply.size());
        EXPECT_EQ(shown.status_text(), steps[i].status);
        EXPECT_EQ(shown.status_kind(), steps[i].kind);
        EXPECT_EQ(shown.progress_position(), steps[i].progress);
    }

    // END shows two texts in a row, so the tail of the list is compared; the latest text alone
    // would hide the first of them.
    const std::size_t texts_before_end = shown.status_texts().size();
    answer(connection);
    EXPECT_EQ(connection.writes().size(), steps.size());
    const std::vector<std::string> texts = shown.status_texts();
    EXPECT_EQ(std::vector<std::string>(texts.begin() + texts_before_end, texts.end()),
              (std::vector<std::string>{"传输取消...", "传输完成..."}));
    EXPECT_EQ(shown.status_kind(), StatusKind::complete);
    EXPECT_EQ(shown.progress_position(), 70000);
    EXPECT_FALSE(transfer.armed());
    EXPECT_FALSE(shown.armed());
    EXPECT_EQ(connection.unread(), 0u);
}

// Every failing line sends nothing and leaves status, progress and the armed
// file as they were.
TEST_F(ProtocolHandlerTest, FailingLinesSendNothingAndChangeNothing) {
    // With 1000 bytes, offset 1001 is the first one refused; 1000 itself would be a valid, empty
    // request.
    const std::size_t size = 1000;
    arm_pattern_file("a.bin", size);
    struct Case {
        const char* name;
        std::string input;
        std::string kind;
        std::string text;
    };
    const std::string max_line = "Max line length exceeded.";
    // Error texts quote the line after upper-casing and after one CR is removed, which is why
    // "begin\r\r\n" is reported as 'BEGIN\r'. Blanks before a number are allowed, so the lines of
    // blanks fail for their length alone: 16383 blanks, a digit and a CR make 16385 bytes before
    // the LF. $FFFFFFFFFFFFFFFF is read as the 64-bit value -1, so it fails as an offset out of
    // range and not as a bad number.
    const std::vector<Case> cases = {
        {"empty line", "\r\n", "NotANumber", "'' is not a valid integer value"},
        {"blank before BEGIN", " BEGIN\n", "NotANumber", "' BEGIN' is not a valid integer value"},
        {"blank after begin", "begin \n", "NotANumber", "'BEGIN ' is not a valid integer value"},
        {"CR CR LF keeps a CR", "begin\r\r\n", "NotANumber",
         "'BEGIN\r' is not a valid integer value"},
        {"blank after offset", "100 \r\n", "NotANumber", "'100 ' is not a valid integer value"},
        {"tab before offset", "\t100\n", "NotANumber", "'\t100' is not a valid integer value"},
        {"16385 bytes before LF", std::string(16384, ' ') + "1\n", "LineTooLong", max_line},
        {"16384 bytes and CR", std::string(16383, ' ') + "1\r\n", "LineTooLong", max_line},
        {"16385 bytes without LF", std::string(16385, '1'), "LineTooLong", max_line},
        {"closed inside a line", "12", "ConnectionClosed", "Connection Closed Gracefully."},
        {"closed before any line", "", "ConnectionClosed", "Connection Closed Gracefully."},
        {"offset one past the end", "1001\n", "NoDataToRead", "No data to read."},
        {"offset past 32 bits", "2147483648\n", "NoDataToRead", "No data to read."},
        {"negative offset", "-1\n", "NoDataToRead", "No data to read."},
        {"negative hex offset", "$FFFFFFFFFFFFFFFF\n", "NoDataToRead", "No data to read."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Taken anew for each row, since the rows share one armed file and one recorder.
        const auto texts_before = shown.status_texts().size();
        const auto progress_before = shown.progress_position();
        MemoryConnection connection(c.input);
        const Failure failure = failure_of([&] { answer(connection); });
        EXPECT_EQ(failure.kind, c.kind);
        EXPECT_EQ(failure.text, c.text);
        EXPECT_TRUE(connection.writes().empty());
        EXPECT_EQ(shown.status_texts().size(), texts_before);
        EXPECT_EQ(shown.progress_position(), progress_before);
        EXPECT_TRUE(transfer.armed());
    }
}

TEST_F(ProtocolHandlerTest, RequestsWhileNoFileIsServedEndWithNothingSent) {
    // The file exists but is never armed. Even "-1" must then fail with NoServedFile, so the check
    // for a served file comes before the one for the offset's range.
    dir.write_pattern_file("a.bin", 10);
    for (const std::string line : {"BEGIN\n", "0\n", "-1\n"}) {
        SCOPED_TRACE(line);
        MemoryConnection connection(line);
        const Failure failure = failure_of([&] { answer(connection); });
        EXPECT_EQ(failure.kind, "NoServedFile");
        EXPECT_EQ(failure.text, "No file is being served");
        EXPECT_TRUE(connection.writes().empty());
        EXPECT_TRUE(shown.status_texts().empty());
    }
}

// A receiver that stalls across Cancel and a Send of another file must not
// get the other file's bytes under the first one's name: a connection's
// offsets are answered only for the arming its BEGIN saw, even when the
// same file is armed again. A BEGIN after the new arming, or no BEGIN at
// all, is answered from the file served now.
TEST_F(ProtocolHandlerTest, OffsetsAreAnsweredOnlyForTheArmingTheirBeginSaw) {
    const std::string first = dir.write_pattern_file("a.bin", 70000);
    // Both files are 70000 bytes long, so offset 32768 is valid in either and only the content
    // tells them apart. The single 'B' at 40000 lies at 40000 - 32768 = 7232 within the second
    // chunk.
    const std::string other = dir.write_sparse_file("b.bin", 70000, 40000, "B");
    std::string other_chunk(32768, '\0');
    other_chunk[40000 - 32768] = 'B';
    struct Case {
        const char* name;
        std::string armed_next;
    };
    const Case cases[] = {{"another file", other}, {"the same file again", first}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // In the second round this releases the file that the first round left armed.
        transfer.cancel();
        ASSERT_TRUE(transfer.arm(first));
        // The three connections differ in what they have read when the arming changes: this one
        // has its BEGIN and one chunk behind it, the next has a second BEGIN still to come, and
        // the last has read nothing and never sends BEGIN.
        MemoryConnection stalled("BEGIN\n0\n32768\n");
        MemoryConnection begun_again("BEGIN\nBEGIN\n32768\n");
        MemoryConnection no_begin("32768\n");
        answer(stalled);
        answer(stalled);
        answer(begun_again);
        transfer.cancel();
        ASSERT_TRUE(transfer.arm(c.armed_next));
        const std::size_t texts_before = shown.status_texts().size();

        const Failure failure = failure_of([&] { answer(stalled); });
        EXPECT_EQ(failure.kind, "NoServedFile");
        EXPECT_EQ(failure.text, "No file is being served");
        // The header and the first chunk, both from before the Cancel.
        EXPECT_EQ(stalled.writes().size(), 2u);
        EXPECT_EQ(shown.status_texts().size(), texts_before);
        EXPECT_EQ(shown.progress_position(), 0);

        const std::string served_chunk =
            c.armed_next == other ? other_chunk : pattern_bytes(32768, 32768);
        // The first call answers the second BEGIN, which ties the connection to the new arming;
        // the next one answers its offset.
        answer(begun_again);
        answer(begun_again);
        EXPECT_TRUE(begun_again.writes().back() == served_chunk);
        answer(no_begin);
        ASSERT_EQ(no_begin.writes().size(), 1u);
        EXPECT_TRUE(no_begin.writes()[0] == served_chunk);
    }
}

// Status and progress may move only after the write has succeeded; updating them first would show
// a chunk that never went out.
TEST_F(ProtocolHandlerTest, FailedWritesChangeNeitherStatusNorProgress) {
    arm_pattern_file("a.bin", 100);
    for (const std::string line : {"BEGIN\n", "0\n"}) {
        SCOPED_TRACE(line);
        MemoryConnection connection(line);
        connection.fail_writes();
        EXPECT_EQ(failure_of([&] { answer(connection); }).kind, "SocketError");
        EXPECT_TRUE(shown.status_texts().empty());
        EXPECT_EQ(shown.progress_position(), 0);
    }
}

// Each form asks for offset 100; the position text shows the line as sent,
// upper-cased, not the number read from it.
TEST_F(ProtocolHandlerTest, OffsetFormsAllAskForTheSameBytes) {
    arm_pattern_file("a.bin", 1000);
    // The prefixes $, x and 0x mean hexadecimal, 6 * 16 + 4 = 100, and a plus sign may stand
    // before them. Leading zeros do not make a number octal: 000100 is still 100.
    const std::vector<std::pair<std::string, std::string>> lines = {
        {"100", "100"},   {"  100", "  100"},   {"+100", "+100"},
        {"$64", "$64"},   {"x64", "X64"},       {"0x64", "0X64"},
        {"0X64", "0X64"}, {"000100", "000100"}, {"+$064", "+$064"},
    };
    int expected_progress = 0;
    for (const auto& [line, word] : lines) {
        SCOPED_TRACE(line);
        MemoryConnection connection(line + "\r\n");
        answer(connection);
        EXPECT_EQ(connection.writes().size(), 1u);
        EXPECT_TRUE(connection.written() == pattern_bytes(100, 900));  // no binary dump
        EXPECT_EQ(shown.status_text(), position_text(word, 1000));
        // The file stays armed through all rows, so each reply adds its 900 bytes: 900 after the
        // first, then 1800 held at the file's size of 1000.
        expected_progress = std::min(expected_progress + 900, 1000);
        EXPECT_EQ(shown.progress_position(), expected_progress);
    }
}

TEST_F(ProtocolHandlerTest, LongestLineIsAnsweredWithItsWholeTextInTheStatus) {
    arm_pattern_file("a.bin", 10);
    // Exactly 16384 bytes, the longest line accepted. Its value is 4, which leaves 10 - 4 = 6
    // bytes to send.
    const std::string line = std::string(16383, ' ') + "4";
    MemoryConnection connection(line + "\n");
    answer(connection);
    ASSERT_EQ(connection.writes().size(), 1u);
    EXPECT_EQ(connection.writes()[0], pattern_bytes(4, 6));
    EXPECT_EQ(shown.status_text(), position_text(line, 10));
}

TEST_F(ProtocolHandlerTest, CommandsInAnyLetterCase) {
    arm_pattern_file("a.bin", 10);
    MemoryConnection connection("bEgIn\nCancel\n0\nEnD\nend\n");

    answer(connection);
    EXPECT_EQ(connection.written(), "10|a.bin\r\n");

    // CANCEL from a receiver does not release the file, unlike transfer.cancel(), so the offset
    // after it is still answered.
    answer(connection);  // CANCEL: only its status text
    EXPECT_EQ(shown.status_text(), "传输取消...");
    EXPECT_TRUE(transfer.armed());
    EXPECT_TRUE(shown.armed());

    answer(connection);  // still answered after CANCEL, whole file, nothing more
    EXPECT_EQ(connection.writes().back(), pattern_bytes(0, 10));

    for (int end = 0; end < 2; ++end) {  // the second END finds nothing to release
        SCOPED_TRACE(end);
        const auto texts_before = shown.status_texts().size();
        answer(connection);
        const auto texts = shown.status_texts();
        EXPECT_EQ(std::vector<std::string>(texts.begin() + texts_before, texts.end()),
                  (std::vector<std::string>{"传输取消...", "传输完成..."}));
        EXPECT_FALSE(transfer.armed());
        EXPECT_FALSE(shown.armed());
    }
    // The header and the one chunk; CANCEL and both ENDs write nothing.
    EXPECT_EQ(connection.writes().size(), 2u);
    EXPECT_EQ(shown.progress_position(), 10);
}

TEST_F(ProtocolHandlerTest, OffsetAtTheEndSendsNothingButShowsItsPosition) {
    // In an empty file, offset 0 is already the end, so the first offset a receiver asks for takes
    // this path.
    for (const std::size_t size : {std::size_t{0}, std::size_t{70000}}) {
        SCOPED_TRACE(size);
        arm_pattern_file("a.bin", size);
        MemoryConnection connection(std::to_string(size) + "\n");
        answer(connection);
        EXPECT_TRUE(connection.writes().empty());
        EXPECT_EQ(shown.status_text(), position_text(std::to_string(size), size));
        EXPECT_EQ(shown.progress_position(), 0);
        transfer.cancel();
    }
}

TEST_F(ProtocolHandlerTest, SameOffsetTwiceIsSentAndCountedTwiceUpToTheMaximum) {
    arm_pattern_file("a.bin", 50000);
    MemoryConnection connection("0\n0\n0\n");
    // Progress adds up the bytes sent, not the distinct bytes of the file: 32768, then 65536 held
    // at 50000. The replies themselves stay whole.
    const std::vector<int> progress = {32768, 50000, 50000};
    for (int expected : progress) {
        answer(connection);
        EXPECT_EQ(connection.writes().back(), pattern_bytes(0, 32768));
        EXPECT_EQ(shown.progress_position(), expected);
    }
}

TEST_F(ProtocolHandlerTest, HeaderNamesTheLastPathComponentOfTheFileNameBox) {
    // The armed file stays a.bin in every row; the name in the header follows the text of the box,
    // while the 0 before the bar is the armed file's size.
    arm_pattern_file("a.bin", 0);
    // Names that every platform's rule reads alike; what differs is tested
    // with each platform's rule.
    const std::vector<std::pair<std::string, std::string>> cases = {
        {"a.bin", "0|a.bin\r\n"},
        {"\\pub\\a.bin", "0|a.bin\r\n"},
        {"D:\\pub\\a.bin", "0|a.bin\r\n"},
        {"/pub/x\\y.bin", "0|y.bin\r\n"},
        {"\\pub\\", "0|\r\n"},
        {"", "0|\r\n"},
        {"\\pub\\line\rbreak\n.bin", "0|line_break_.bin\r\n"},
    };
    for (const auto& [box_text, header] : cases) {
        SCOPED_TRACE(box_text);
        EXPECT_EQ(begin_answer(box_text), std::vector<std::string>{header});
    }
}

TEST_F(ProtocolHandlerTest, SparseFileBeyondFourGibIsReportedAndServedWhole) {
    // The cast comes before the shift because 5 << 30 does not fit a 32-bit int. The offset,
    // 4294967396, is 0x100000064; cut to 32 bits it would be 100, where the file holds zeros, and
    // the marker would be missing from the reply.
    const std::int64_t size = (std::int64_t{5} << 30) + 12345;
    const std::int64_t offset = (std::int64_t{4} << 30) + 100;
    const std::string marker = pattern_bytes(offset, 64);
    const std::string path = dir.write_sparse_file("big.bin", size, offset, marker);
    ASSERT_TRUE(transfer.arm(path));

    MemoryConnection connection("BEGIN\n" + std::to_string(offset) + "\n$100000064\n");
    answer(connection);
    EXPECT_EQ(connection.writes().at(0), std::to_string(size) + "|big.bin\r\n");

    for (int request = 0; request < 2; ++request) {  // decimal, then 64-bit hexadecimal
        answer(connection);
        // Write 0 is the header, so the replies to the two offsets are writes 1 and 2.
        const std::string& chunk = connection.writes().at(1 + request);
        ASSERT_EQ(chunk.size(), 32768u);
        EXPECT_EQ(chunk.substr(0, 64), marker);
        EXPECT_EQ(chunk.substr(64), std::string(32768 - 64, '\0'));
    }
    EXPECT_EQ(shown.status_text(), position_text("$100000064", size));
}

}  // namespace
}  // namespace filesend
