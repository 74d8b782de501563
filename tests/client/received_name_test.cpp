// What a fetch makes of the name a server sends: whether it can be used as
// a file name here, and its last path component.

#include "client/received_name.h"

#include <gtest/gtest.h>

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
