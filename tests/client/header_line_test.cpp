/*
 * Runs two text functions against tables of inputs: parse_header_line, which splits a line at its
 * first bar into a decimal size and a raw name, and printable_text, which spells out bytes a
 * terminal could act on. Each test loops over a local table and puts the row's input or label in a
 * SCOPED_TRACE, so a failure names its row. A malformed header line has to throw FetchError, and
 * the message is searched for a fragment of the reason, not compared whole.
 */
#include "client/header_line.h"

#include <gtest/gtest.h>

#include <string>

#include "client/fetch_error.h"
#include "names/printable_text.h"

namespace filesend {
namespace {

TEST(HeaderLine, ParsesSizeAndRawName) {
    struct Case {
        std::string line;
        std::int64_t size;
        std::string name;
    };
    const Case cases[] = {
        {"70000|a.bin", 70000, "a.bin"},
        {"0|a.bin", 0, "a.bin"},
        {"5|", 5, ""},        // a path ending in a backslash
        {"5|a|b", 5, "a|b"},  // only the first bar separates
        {"9223372036854775807|x", INT64_MAX, "x"},
        {"4294967306|big", 4294967306, "big"},
        {"12|../x", 12, "../x"},  // parsing keeps it; choosing a file refuses it
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const FileHeader header = parse_header_line(c.line);
        EXPECT_EQ(header.size, c.size);
        EXPECT_EQ(header.name, c.name);
    }
}

TEST(HeaderLine, RefusesMalformedLinesSayingWhy) {
    struct Case {
        std::string line;
        std::string says;
    };
    // 9223372036854775808 is one more than INT64_MAX, the first size that does not fit; the table
    // above accepts the value just below it. Signs, blanks and a 0x prefix count as no decimal
    // size, so the part before the bar has to be digits alone.
    const Case cases[] = {
        {"12345", "no '|'"},
        {"", "no '|'"},
        {"|a.bin", "no decimal size"},
        {"-5|a.bin", "no decimal size"},
        {"+5|a.bin", "no decimal size"},
        {" 5|a.bin", "no decimal size"},
        {"5 |a.bin", "no decimal size"},
        {"0x10|a.bin", "no decimal size"},
        {"9223372036854775808|a.bin", "too large"},
        {"99999999999999999999999|a.bin", "too large"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        try {
            parse_header_line(c.line);
            // Reached when nothing was thrown; without it a line that is wrongly accepted would
            // pass in silence.
            ADD_FAILURE() << "accepted";
        } catch (const FetchError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

TEST(PrintableText, EscapesEveryByteATerminalWouldActOn) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string shown;
    };
    // Some literals are split after a \x escape because the escape takes in every hex digit that
    // follows: in one piece, \x9B and the 2 of "2J" would be read as the single number 9B2.
    const Case cases[] = {
        {"C0 and DEL", "a\x1b[2Jb\r\n\x7f", "a\\x1B[2Jb\\x0D\\x0A\\x7F"},
        {"CSI as UTF-8",
         "a\xC2\x9B"
         "2J",
         "a\\xC2\\x9B2J"},
        {"CSI as a raw byte",
         "a\x9B"
         "2J",
         "a\\x9B2J"},
        {"a byte that is no UTF-8", "caf\xE9", "caf\\xE9"},
        {"an overlong slash", "a\xC0\xAF", "a\\xC0\\xAF"},
        {"a cut-off character", "a\xE6\x96", "a\\xE6\\x96"},
        {"right-to-left override",
         "a\xE2\x80\xAE"
         "b",
         "a\\xE2\\x80\\xAEb"},
        {"wide characters", "\xE6\x96\x87\xE4\xBB\xB6.bin", "\xE6\x96\x87\xE4\xBB\xB6.bin"},
        {"accented letter", "caf\xC3\xA9", "caf\xC3\xA9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(printable_text(c.bytes), c.shown);
    }
}

}  // namespace
}  // namespace filesend
