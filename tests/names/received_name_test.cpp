// What a fetch makes of the name a server sends: whether it can be used as
// a file name here, and its last path component.

#include "names/received_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "names/printable_text.h"

namespace filesend {
namespace {

TEST(ReceivedName, TellsUsableNamesFromUnusableOnes) {
    struct Case {
        std::string name;
        bool usable;
    };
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

// A name that is not UTF-8 is read in the sender's code page, and the rules
// apply to what it reads as: never to its raw bytes, whose trail bytes may
// be a '\\' (Big5 0xB3 0x5C is 許) or a C1 control's (GBK 0x88 0xF3 is 報).
// GB18030's four-byte forms are left to the Linux program's tests: Wine
// reads GBK only.
TEST(ReceivedName, ReadsANameThatIsNotUtf8InTheChosenCodePage) {
    struct Case {
        const char* what;
        std::string name;
        NameEncoding encoding;
        std::optional<std::string> text;  // nullopt: read in neither
        bool usable;
    };
    const Case cases[] = {
        {"UTF-8 stays", "\xE6\x96\x87.bin", NameEncoding::big5, "\xE6\x96\x87.bin", true},
        {"GB18030, two bytes", "\x88\xF3\xB8\xE6.bin", NameEncoding::gb18030,
         "\xE5\xA0\xB1\xE5\x91\x8A.bin", true},
        {"Big5", "\xB3\x5C.bin", NameEncoding::big5, "\xE8\xA8\xB1.bin", true},
        {"a byte no character starts with", "\xFF.bin", NameEncoding::gb18030, std::nullopt, false},
        {"a character cut short", "a\x81", NameEncoding::gb18030, std::nullopt, false},
        {"a Big5 lead byte with no trail byte", "\x81\x20.bin", NameEncoding::big5, std::nullopt,
         false},
        {"a separator once read", "\x88\xF3/x", NameEncoding::gb18030, "\xE5\xA0\xB1/x", false},
        {"a control once read", "\x88\xF3\x1B]0;x", NameEncoding::gb18030, "\xE5\xA0\xB1\x1B]0;x",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::optional<std::string> text = received_name_text(c.name, c.encoding);
        EXPECT_EQ(text, c.text);
        if (text) {
            EXPECT_EQ(unusable_name_reason(*text).empty(), c.usable);
        }
    }
}

TEST(ReceivedName, LastComponentFollowsEitherSeparator) {
    EXPECT_EQ(last_component("../x"), "x");
    EXPECT_EQ(last_component("a\\b/c\\d.bin"), "d.bin");
    EXPECT_EQ(last_component("plain"), "plain");
    EXPECT_EQ(last_component("dir/"), "");
}

// C1 controls act on terminals as C0 ones do (0x9B is CSI), whether sent as
// UTF-8 (U+009B) or as the raw byte an 8-bit terminal reads.
TEST(ReceivedName, RefusesC1ControlsLikeC0Ones) {
    struct Case {
        const char* what;
        std::string name;
        bool usable;
    };
    const Case cases[] = {
        {"CSI as UTF-8",
         "a\xC2\x9B"
         "2Jb",
         false},
        {"CSI as a raw byte",
         "a\x9B"
         "2Jb",
         false},
        {"NEL as UTF-8", "a\xC2\x85", false},
        {"the first C1 control", "a\xC2\x80", false},
        {"the last C1 control", "a\xC2\x9F", false},
        {"a raw byte past the C1 range", "caf\xE9", true},
        {"no-break space",
         "a\xC2\xA0"
         "b",
         true},
        {"accented letter", "caf\xC3\xA9", true},
        {"wide characters", "\xE6\x96\x87.bin", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(unusable_name_reason(c.name).empty(), c.usable) << unusable_name_reason(c.name);
    }
}

// A character that reorders the text around it makes a name read as another
// wherever it is listed ("invoice<RLO>fdp.exe" shows as "invoiceexe.pdf"):
// each is replaced, and the characters beside the ranges stay.
TEST(ReceivedName, ReplacesEachDirectionControl) {
    struct Case {
        const char* what;
        std::string name;
        std::string replaced;
    };
    const Case cases[] = {
        {"LRE U+202A",
         "a\xE2\x80\xAA"
         "b",
         "a_b"},
        {"RLE U+202B",
         "a\xE2\x80\xAB"
         "b",
         "a_b"},
        {"PDF U+202C",
         "a\xE2\x80\xAC"
         "b",
         "a_b"},
        {"LRO U+202D",
         "a\xE2\x80\xAD"
         "b",
         "a_b"},
        {"RLO U+202E",
         "invoice\xE2\x80\xAE"
         "fdp.exe",
         "invoice_fdp.exe"},
        {"LRI U+2066",
         "a\xE2\x81\xA6"
         "b",
         "a_b"},
        {"RLI U+2067",
         "a\xE2\x81\xA7"
         "b",
         "a_b"},
        {"FSI U+2068",
         "a\xE2\x81\xA8"
         "b",
         "a_b"},
        {"PDI U+2069",
         "a\xE2\x81\xA9"
         "b",
         "a_b"},
        {"LRM U+200E",
         "a\xE2\x80\x8E"
         "b",
         "a_b"},
        {"RLM U+200F",
         "a\xE2\x80\x8F"
         "b",
         "a_b"},
        {"ALM U+061C",
         "a\xD8\x9C"
         "b",
         "a_b"},
        {"several, at both ends", "\xE2\x80\xAE\xE2\x81\xA6x\xD8\x9C", "__x_"},
        {"U+2029 before the range",
         "a\xE2\x80\xA9"
         "b",
         "a\xE2\x80\xA9"
         "b"},
        {"U+202F after the range",
         "a\xE2\x80\xAF"
         "b",
         "a\xE2\x80\xAF"
         "b"},
        {"U+2065 before the isolates",
         "a\xE2\x81\xA5"
         "b",
         "a\xE2\x81\xA5"
         "b"},
        {"U+206A after the isolates",
         "a\xE2\x81\xAA"
         "b",
         "a\xE2\x81\xAA"
         "b"},
        {"U+200D, the joiner of emoji",
         "a\xE2\x80\x8D"
         "b",
         "a\xE2\x80\x8D"
         "b"},
        {"U+061B, an Arabic semicolon",
         "a\xD8\x9B"
         "b",
         "a\xD8\x9B"
         "b"},
        {"Hebrew letters stay", "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D.txt",
         "\xD7\xA9\xD7\x9C\xD7\x95\xD7\x9D.txt"},
        {"a byte that is no character stays", "caf\xE9", "caf\xE9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(printable_text(without_direction_controls(c.name)), printable_text(c.replaced));
    }
}

}  // namespace
}  // namespace filesend
