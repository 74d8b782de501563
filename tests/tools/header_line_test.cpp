/*
 * Checks how the header line a server sends is split into a size and a raw name, and how such a
 * name is then judged, shortened and shown. Parsing keeps the name as it came, so "12|../x" parses
 * without complaint, and unusable_name_reason refuses that name in a step of its own. The tests
 * call the functions directly, with no server and no files, and share no state.
 */
#include "client/header_line.h"

#include <gtest/gtest.h>

#include <string>

#include "client/fetch_error.h"
#include "client/received_name.h"

namespace filesend {
namespace {

TEST(HeaderLine, ParsesSizeAndRawName) {
    struct Case {
        std::string line;
        std::int64_t size;
        std::string name;
    };
    // 4294967306 is 2^32 + 10, so a size cut to 32 bits would come out as 10.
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
    // Only digits may stand before the bar: signs and spaces are refused even where a number could
    // be read from them. 9223372036854775808 is one past INT64_MAX, the smallest size that is too
    // large.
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
            ADD_FAILURE() << "accepted";
        } catch (const FetchError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

TEST(HeaderLine, PrintableTextEscapesControlBytesOnly) {
    EXPECT_EQ(printable_text("a\x1b[2Jb\r\n\x7f"), "a\\x1B[2Jb\\x0D\\x0A\\x7F");
    EXPECT_EQ(printable_text("文件.bin"), "文件.bin");
}

TEST(ReceivedName, TellsUsableNamesFromUnusableOnes) {
    struct Case {
        std::string name;
        bool usable;
    };
    // Three dots are an ordinary name, while one or two name folders.
    const Case cases[] = {
        {"a.bin", true}, {"文件.bin", true}, {".hidden", true}, {"...", true},
        {"a b|c", true}, {"", false},        {".", false},      {"..", false},
        {"../x", false}, {"a/b", false},     {"a\\b", false},   {"/etc/passwd", false},
        {"a\nb", false}, {"a\x7f", false},   {"\t", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(printable_text(c.name));
        EXPECT_EQ(unusable_name_reason(c.name).empty(), c.usable);
    }
}

// Whichever separator comes last counts, so "a\b/c\d.bin" is cut at its second backslash. A name
// that ends in a separator gives an empty component.
TEST(ReceivedName, LastComponentFollowsEitherSeparator) {
    EXPECT_EQ(last_component("../x"), "x");
    EXPECT_EQ(last_component("a\\b/c\\d.bin"), "d.bin");
    EXPECT_EQ(last_component("plain"), "plain");
    EXPECT_EQ(last_component("dir/"), "");
}

}  // namespace
}  // namespace filesend
