// Names the fetch derives from, or shows of, what a server sent.

#include <gtest/gtest.h>

#include <string>

#include "client/header_line.h"
#include "client/received_name.h"
#include "tools/fetch/temporary_names.h"

namespace filesend {
namespace {

// Walks the name one UTF-8 character at a time, the lead byte giving its length. It reports a
// continuation byte that stands alone and a lead whose continuations are missing: in "\xE6\x96"
// the lead asks for 3 bytes, the third lies past the end, and the result is true.
bool splits_a_character(const std::string& name) {
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto byte = static_cast<unsigned char>(name[i]);
        const std::size_t length = byte >= 0xF0 ? 4 : byte >= 0xE0 ? 3 : byte >= 0xC0 ? 2 : 1;
        if (byte >= 0x80 && byte < 0xC0) return true;  // a continuation without its lead
        for (std::size_t k = 1; k < length; ++k) {
            if (i + k >= name.size() || (static_cast<unsigned char>(name[i + k]) & 0xC0) != 0x80) {
                return true;
            }
        }
        // The loop's own ++i adds the last step, so a 3-byte character moves i on by 3.
        i += length - 1;
    }
    return false;
}

TEST(TemporaryNames, FitTheFolderLimitWithoutSplittingACharacter) {
    // 85 characters of 3 bytes make exactly 255. Taking 5 bytes off for ".part" leaves 250, which
    // is 83 characters and one byte, so a cut by bytes alone would split the 84th.
    std::string wide;
    while (wide.size() < 255) wide += "\xE6\x96\x87";
    struct Case {
        const char* what;
        std::string name;
        std::string part;  // empty: shortened
    };
    const Case cases[] = {
        {"short", "a.bin", "a.bin.part"},
        {"room for .part exactly", std::string(250, 'a'), std::string(250, 'a') + ".part"},
        {"no room for .part", std::string(251, 'a'), ""},
        {"the longest name", std::string(255, 'a'), ""},
        {"wide characters", wide, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const TemporaryNames names = temporary_names(c.name, 255);
        // The record's suffix is 5 bytes longer than the part's: for the 250-byte name the part
        // fits unshortened, while name and ".part.size" would be 260 bytes, so the record must
        // still be shortened.
        for (const std::string& name : {names.part, names.record}) {
            EXPECT_LE(name.size(), 255u);
            EXPECT_FALSE(splits_a_character(name));
            EXPECT_NE(name, c.name);
        }
        EXPECT_TRUE(names.part.ends_with(".part"));
        EXPECT_TRUE(names.record.ends_with(".part.size"));
        if (!c.part.empty()) {
            EXPECT_EQ(names.part, c.part);
        }
        // Stable from run to run, so that a resume finds the part again.
        EXPECT_EQ(temporary_names(c.name, 255).part, names.part);
    }
    // Long names alike at the start still get parts of their own.
    EXPECT_NE(temporary_names(std::string(254, 'a') + "x", 255).part,
              temporary_names(std::string(254, 'a') + "y", 255).part);
}

// C1 controls act on terminals as C0 ones do (0x9B is CSI), whether sent as
// UTF-8 (U+009B) or as the raw byte an 8-bit terminal reads.
TEST(ReceivedName, RefusesC1ControlsLikeC0Ones) {
    struct Case {
        const char* what;
        std::string name;
        bool usable;
    };
    // The literals are split after the escape because a hex escape takes in every hex digit that
    // follows: "\x9B2" would be read as one number.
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
        // An empty reason means that the name is usable.
        EXPECT_EQ(unusable_name_reason(c.name).empty(), c.usable) << unusable_name_reason(c.name);
    }
}

// Showing is stricter than accepting: "caf\xE9" is a usable name above, yet its last byte is
// escaped here because it is no valid UTF-8. Valid UTF-8 can be escaped too, as the right-to-left
// override is.
TEST(PrintableText, EscapesEveryByteATerminalWouldActOn) {
    struct Case {
        const char* what;
        std::string bytes;
        std::string shown;
    };
    // In the overlong case C0 AF carries the bits of 0x2F, a slash, in two bytes where one is
    // enough.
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
