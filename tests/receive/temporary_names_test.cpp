// The names of the files a fetch writes beside the one it fetches.

#include "receive/temporary_names.h"

#include <gtest/gtest.h>

#include <string>

namespace filesend {
namespace {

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
        i += length - 1;
    }
    return false;
}

TEST(TemporaryNames, FitTheFolderLimitWithoutSplittingACharacter) {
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

}  // namespace
}  // namespace filesend
