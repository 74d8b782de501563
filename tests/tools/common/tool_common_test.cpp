// What both terminal programs share: text cut to a terminal's width, the
// --port rule, byte counts, rates and durations.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "core/errors.h"
#include "tools/common/byte_units.h"
#include "tools/common/port_option.h"
#include "tools/common/terminal_text.h"

namespace filesend {
namespace {

TEST(TerminalText, CutsOnCharacterBoundariesByColumns) {
    struct Row {
        const char* name;
        std::string text;
        int columns;
        std::string fitted;
    };
    // A wide character is kept whole or dropped: two of them fill 4 of 5 columns and the fifth
    // stays unused. Bytes that form no character each give their own ?, so the cut-off E4 BC
    // becomes two.
    const Row rows[] = {
        {"ascii fits", "abc", 3, "abc"},
        {"ascii cut", "abcdef", 4, "abcd"},
        {"wide characters take two columns", "传输完成", 4, "传输"},
        {"half a wide character is left out", "传输完成", 5, "传输"},
        {"mixed", "a传b", 3, "a传"},
        {"combining mark takes none", "e\xCC\x81x", 2, "e\xCC\x81x"},
        {"controls are shown as ?", "a\033]0;b\r\n", 10, "a?]0;b??"},
        {"invalid bytes are shown as ?", "a\xFF\xC3", 10, "a??"},
        {"a cut-off sequence is ?", "ab\xE4\xBC", 10, "ab??"},
        {"overlong form is ?", "\xC0\xAF", 10, "??"},
        {"nothing fits", "传", 1, ""},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(fit_to_columns(row.text, row.columns), row.fitted);
    }
    // Six wide characters take 12 columns, the digits 5, the slash 1, two wide characters 4 and
    // the last digits 5, which makes 27.
    EXPECT_EQ(text_columns("当前传输位置32768/大小65536"), 12 + 5 + 1 + 4 + 5);
}

TEST(PortOption, TakesOnlyAWholeNumberFrom1To65535) {
    struct Row {
        const char* text;
        std::uint16_t port;  // 0: refused
        const char* says;
    };
    // "-1" reads as a number and so gets the range message, while a plus sign or a leading blank
    // makes the text no number. 99999999999 does not fit in 32 bits and is also reported as no
    // number.
    const Row rows[] = {
        {"9925", 9925, ""},
        {"1", 1, ""},
        {"65535", 65535, ""},
        {"abc", 0, "The port must be a number: abc"},
        {"9925x", 0, "The port must be a number: 9925x"},
        {"", 0, "The port must be a number: "},
        {" 9925", 0, "The port must be a number:  9925"},
        {"+9925", 0, "The port must be a number: +9925"},
        {"99999999999", 0, "The port must be a number: 99999999999"},
        {"0", 0, "Port 0 is outside 1 to 65535"},
        {"-1", 0, "Port -1 is outside 1 to 65535"},
        {"70000", 0, "Port 70000 is outside 1 to 65535"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.text);
        if (row.port != 0) {
            EXPECT_EQ(port_option(row.text), row.port);
            continue;
        }
        try {
            port_option(row.text);
            // Reached when port_option returns normally, so a wrongly accepted text fails its row
            // instead of passing unseen.
            ADD_FAILURE() << "accepted";
        } catch (const Error& error) {
            EXPECT_STREQ(error.what(), row.says);
        }
    }
}

TEST(ByteUnits, FormatsSizesRatesAndDurations) {
    EXPECT_EQ(format_bytes(0), "0 B");
    EXPECT_EQ(format_bytes(1023), "1023 B");
    EXPECT_EQ(format_bytes(1536), "1.5 KiB");
    // 4294967296 is 4 x 1024 x 1024 x 1024, and the 10 bytes more vanish in the rounding to one
    // decimal.
    EXPECT_EQ(format_bytes(4294967296.0 + 10), "4.0 GiB");
    EXPECT_EQ(format_rate(100 * 1024 * 1024), "100.0 MiB/s");
    EXPECT_EQ(format_duration(7), "0:07");
    EXPECT_EQ(format_duration(754), "12:34");
    // 3723 is 3600 + 2 x 60 + 3; the hours appear once there are some, and the minutes then take
    // two digits.
    EXPECT_EQ(format_duration(3723), "1:02:03");
    EXPECT_EQ(format_duration(-1), "--:--");
}

}  // namespace
}  // namespace filesend
