// The name a file is kept under beside one of the same name.

#include "receive/free_name.h"

#include <gtest/gtest.h>

#include <set>

namespace filesend {
namespace {

TEST(FreeName, NumberGoesBeforeTheLastExtension) {
    struct Case {
        std::string name;
        std::string first;
    };
    // Only the last dot counts, so "archive.tar.gz" is numbered between tar and gz. The leading
    // dot of ".profile" starts no extension, so the number goes at the end.
    const Case cases[] = {
        {"report.pdf", "report (1).pdf"},
        {"archive.tar.gz", "archive.tar (1).gz"},
        {"notes", "notes (1)"},
        {".profile", ".profile (1)"},
        {"\xE6\x96\x87\xE4\xBB\xB6.txt", "\xE6\x96\x87\xE4\xBB\xB6 (1).txt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(numbered_name(c.name, 1), c.first) << c.name;
    }
}

TEST(FreeName, TakesTheFirstNumberNotTaken) {
    // The gap at 3 shows that the search counts up from 1 and doesn't continue after the highest
    // number taken.
    const std::set<std::string> taken = {"a (1).bin", "a (2).bin", "a (4).bin"};
    const auto is_taken = [&](const std::string& name) { return taken.contains(name); };
    EXPECT_EQ(next_free_name("a.bin", is_taken), "a (3).bin");
    // With every name taken the search has to give up with nullopt.
    EXPECT_EQ(next_free_name("a.bin", [](const std::string&) { return true; }), std::nullopt);
}

}  // namespace
}  // namespace filesend
