// Text from the network measured and cut as a folder and a box need it:
// never inside a character, whatever its length in bytes.

#include "names/utf8_text.h"

#include <gtest/gtest.h>

#include <string>

#include "names/printable_text.h"

namespace filesend {
namespace {

// Joins the copies with nothing between them; a count of zero or less gives an empty string.
std::string repeated(const std::string& text, int times) {
    std::string result;
    for (int i = 0; i < times; ++i) result += text;
    return result;
}

const std::string kWen = "\xE6\x96\x87";        // 文, three bytes, one UTF-16 unit
const std::string kSmile = "\xF0\x9F\x98\x80";  // U+1F600, four bytes, two units
const std::string kAcute = "\xC3\xA9";          // é, two bytes, one unit

// The expected counts are neither bytes nor characters: "caf" and é are five bytes but four units,
// and U+1F600 with "a" is two characters but three units.
TEST(Utf8Text, CountsUtf16UnitsAsWindowsFoldersDo) {
    struct Case {
        const char* what;
        std::string text;
        std::size_t units;
    };
    const Case cases[] = {
        {"nothing", "", 0},
        {"ASCII", "report.pdf", 10},
        {"two-byte characters", "caf" + kAcute, 4},
        {"ninety wide characters in 270 bytes", repeated(kWen, 90), 90},
        {"a character past U+FFFF is a surrogate pair", kSmile + "a", 3},
        {"a byte that is no character counts once", "a\xFF", 2},
    };
    for (const Case& c : cases) {
        // A failed EXPECT_EQ does not stop the loop, so the trace tells which row failed.
        SCOPED_TRACE(c.what);
        EXPECT_EQ(utf16_length(c.text), c.units);
    }
}

// The room counts characters and includes the ellipsis: 5 leaves two on each side of it, and 4
// leaves two before and one after. Units do not matter here, as the row with two U+1F600 keeps
// four characters that take six units.
TEST(Utf8Text, CutsInTheMiddleKeepingWholeCharacters) {
    struct Case {
        const char* what;
        std::string text;
        std::size_t kept;
        std::string cut;
    };
    const std::string ellipsis = "\xE2\x80\xA6";
    const Case cases[] = {
        {"short enough stays", "abcde", 5, "abcde"},
        {"ASCII", "abcdefgh", 5, "ab" + ellipsis + "gh"},
        {"an odd room keeps more of the start", "abcdefgh", 4, "ab" + ellipsis + "h"},
        {"three-byte characters", repeated(kWen, 10), 5, kWen + kWen + ellipsis + kWen + kWen},
        {"four-byte characters among two-byte ones", repeated(kAcute + kSmile, 3), 4,
         kAcute + kSmile + ellipsis + kSmile},
        {"bytes that are no character count one each", "\xFF\xFF\xFF\xFF\xFF", 3,
         "\xFF" + ellipsis + "\xFF"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string cut = cut_in_middle(c.text, c.kept);
        // The printable forms are what is compared, so a byte such as 0xFF is matched as
        // printable_text shows it.
        EXPECT_EQ(printable_text(cut), printable_text(c.cut));
    }
}

// The room of 8 holds for each word, not for the whole text, so a long sentence of short words is
// unchanged. Quotes beside a word count as part of it: the quoted twelve letters become a quote,
// "abc", the ellipsis, "kl" and a quote, eight characters in all.
TEST(Utf8Text, CutsOnlyTheWordsLongerThanTheRoom) {
    struct Case {
        const char* what;
        std::string text;
        std::string cut;
    };
    const std::string ellipsis = "\xE2\x80\xA6";
    // Wide characters count one each whatever their bytes, so ninety of them are cut to four, the
    // ellipsis and three.
    const Case cases[] = {
        {"short words stay", "The name a.bin is taken.", "The name a.bin is taken."},
        {"a long word", "The name \"abcdefghijkl\" is taken.",
         "The name \"abc" + ellipsis + "kl\" is taken."},
        {"lines and blanks stay where they were", "x\n\nabcdefghijkl  y",
         "x\n\nabcd" + ellipsis + "jkl  y"},
        {"wide characters", "The name " + repeated(kWen, 90) + " is long",
         "The name " + repeated(kWen, 4) + ellipsis + repeated(kWen, 3) + " is long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(printable_text(cut_long_words(c.text, 8)), printable_text(c.cut));
    }
}

}  // namespace
}  // namespace filesend
