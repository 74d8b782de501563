/*
 * Checks how choose_target turns a sender's name and an optional output path into a target, or
 * refuses with FetchError. The first test runs a table of such pairs and compares the final path;
 * the second looks at the cleaned name, the offered text and the reported change. With no output,
 * a name holding folders is refused; an existing folder as output takes its last part, and an
 * output naming a file wins over whatever was sent.
 */
#include "receive/fetch_target.h"

#include <gtest/gtest.h>

#include "client/fetch_error.h"
#include "names/printable_text.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"

namespace filesend {
namespace {

namespace fs = std::filesystem;

TEST(FetchTarget, KeepsEveryChoiceInsideTheChosenPlace) {
    const test_support::TempDir temp;
    const fs::path folder = temp.path() / "in";
    // The folder has to exist: the cases passing it expect the name joined onto it, while the
    // never created "missing" is refused.
    fs::create_directory(folder);
    struct Case {
        std::string server_name;
        std::optional<fs::path> output;
        std::optional<fs::path> final_path;  // nullopt: refused
    };
    // A backslash separates folders too, so "c:\dir\y.bin" gives y.bin. "dir/" leaves an empty
    // last part and "a/.." leaves "..", so both are refused even with a folder chosen.
    const Case cases[] = {
        {"a.bin", std::nullopt, fs::path("a.bin")},
        {"../x", std::nullopt, std::nullopt},
        {"a/b", std::nullopt, std::nullopt},
        {"..", std::nullopt, std::nullopt},
        {"", std::nullopt, std::nullopt},
        {"a\rb", std::nullopt, std::nullopt},
        {"a.bin", folder, folder / "a.bin"},
        {"../../x", folder, folder / "x"},
        {"c:\\dir\\y.bin", folder, folder / "y.bin"},
        {"dir/", folder, std::nullopt},
        {"a/..", folder, std::nullopt},
        {"../../x", folder / "chosen.bin", folder / "chosen.bin"},
        {"", folder / "chosen.bin", folder / "chosen.bin"},
        {"a.bin", folder / "missing" / "", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.server_name + " -> " + (c.output ? c.output->string() : "(none)"));
        if (!c.final_path) {
            EXPECT_THROW(choose_target(c.server_name, c.output), FetchError);
            continue;
        }
        const FetchTarget target = choose_target(c.server_name, c.output);
        EXPECT_EQ(target.final_path(), *c.final_path);
    }
}

// The name on disk reads as the sender's does in a message: a character that
// reorders the text around it is replaced, and the change is said.
TEST(FetchTarget, ReplacesDirectionControlsAndSaysSo) {
    const test_support::TempDir temp;
    // Split in two because a hex escape takes in every hex digit after it, and the f and d of
    // "fdp" would join \xAE.
    const std::string offered =
        "invoice\xE2\x80\xAE"
        "fdp.exe";
    for (const std::optional<fs::path>& output : {std::optional<fs::path>(), {temp.path()}}) {
        SCOPED_TRACE(output ? "into a folder" : "into the current folder");
        const FetchTarget target = choose_target(offered, output);
        EXPECT_EQ(target.name, "invoice_fdp.exe");
        EXPECT_EQ(target.offered, printable_text(offered));
        ASSERT_EQ(target.changes.size(), 1u);
        EXPECT_EQ(target.changes[0], "The name " + printable_text(offered) +
                                         " held characters that change the direction of the "
                                         "text around them; each is replaced by _.");
    }
    EXPECT_TRUE(choose_target("plain.bin", std::nullopt).changes.empty());
}

}  // namespace
}  // namespace filesend
