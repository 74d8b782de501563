/*
 * Runs application_title over a table of program paths and compares each title with the expected
 * one.
 */
#include <gtest/gtest.h>

#include <QString>

#include "ui/application.h"

namespace filesend {
namespace {

struct TextCase {
    const char* name;
    QString input;
    QString expected;
};

// The folder has to go before the cut: the first dot of /opt/v1.2/FileSend lies in the folder, and
// cutting there would leave /opt/v1. A leading dot puts the cut at the start, so .hidden gives an
// empty title.
TEST(ApplicationTitle, CutsAtTheFirstDotAndLowersTheRest) {
    const TextCase cases[] = {
        {"upper case with extension", QStringLiteral("SERVER.EXE"), QStringLiteral("Server")},
        {"this program", QStringLiteral("/usr/local/bin/filesend"), QStringLiteral("filesend")},
        {"several dots", QStringLiteral("My.Server.bin"), QStringLiteral("My")},
        {"dots in the folder", QStringLiteral("/opt/v1.2/FileSend"), QStringLiteral("Filesend")},
        {"first letter kept as is", QStringLiteral("xSERVER"), QStringLiteral("xserver")},
        {"one letter", QStringLiteral("/bin/q"), QStringLiteral("q")},
        {"starts with a dot", QStringLiteral(".hidden"), QString()},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(application_title(c.input), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace filesend
