// What a fetch makes of the name a server sends: whether it can be used as
// a file name here, and its last path component.

#include "client/received_name.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "client/header_line.h"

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

}  // namespace
}  // namespace filesend
