// The names a Windows folder cannot hold, checked on every system: a fetch
// on Windows refuses them before it creates anything.

#include "names/windows_folder_names.h"

#include <gtest/gtest.h>

#include <string>

#include "names/printable_text.h"

namespace filesend {
namespace {

TEST(WindowsFolderNames, RefusesWhatWindowsCannotHold) {
    struct Case {
        std::string name;
        bool usable;
    };
    const Case cases[] = {
        // Device names, in any case and with any extension.
        {"CON", false},
        {"con", false},
        {"Prn.txt", false},
        {"aux.tar.gz", false},
        {"NUL", false},
        {"nul .txt", false},
        {"COM1", false},
        {"com9.log", false},
        {"LPT1", false},
        {"lpt9", false},
        {"COM\xC2\xB9", false},
        {"lpt\xC2\xB3.txt", false},
        // The console's input and output.
        {"CONIN$", false},
        {"conout$", false},
        {"Conin$.txt", false},
        {"CONOUT$ .log", false},
        // Names that only start like a device, or number it otherwise.
        {"CONSOLE", true},
        {"con_notes.txt", true},
        {"COM0", true},
        {"COM10", true},
        {"LPT", true},
        {"xNUL", true},
        {"a.con", true},
        {"CONIN", true},
        {"CONOUT$$", true},
        {"xCONIN$", true},
        // A trailing dot or space is dropped by Windows.
        {"a.", false},
        {"a ", false},
        {"...", false},
        {" a", true},
        {".hidden", true},
        // Characters Windows forbids, and controls.
        {"a<b", false},
        {"a>b", false},
        {"a:b", false},
        {"a\"b", false},
        {"a/b", false},
        {"a\\b", false},
        {"a|b", false},
        {"a?b", false},
        {"a*b", false},
        {"a\tb", false},
        {std::string("a\0b", 3), false},
        // Everything else stays, wide characters too.
        {"report 2024 (final).pdf", true},
        {"\xE6\x96\x87\xE4\xBB\xB6.bin", true},
        {"caf\xC3\xA9.txt", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(printable_text(c.name));
        EXPECT_EQ(windows_unusable_name_reason(c.name).empty(), c.usable)
            << windows_unusable_name_reason(c.name);
    }
}

TEST(WindowsFolderNames, ReasonNamesTheFault) {
    EXPECT_EQ(windows_unusable_name_reason("Com3.txt"),
              "is the name of a device on Windows (Com3), whatever its extension");
    EXPECT_EQ(windows_unusable_name_reason("conin$.txt"),
              "is the name of a device on Windows (conin$), whatever its extension");
    EXPECT_EQ(windows_unusable_name_reason("a?b"),
              "holds ?, which Windows does not allow in a file name (nor any of <>:\"/\\|?*)");
    EXPECT_EQ(windows_unusable_name_reason("a."),
              "ends with a dot or a space, which Windows drops from file names");
}

}  // namespace
}  // namespace filesend
