/*
 * Checks the two functions that answer a command line before a window opens. help_or_version looks
 * for the exact help and version words and gives nullopt otherwise; answer_command_line is also
 * given wrong arguments and turns them into usage errors. An answer holds a stream, a text and an
 * exit status: output and 0 for help or version, error and 2 for a mistake. A nullopt answer means
 * that the window runs.
 */
#include "controller/command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/version.h"

namespace filesend {
namespace {

// Joins the words for the failure trace; an empty list gives an empty text.
std::string joined(const std::vector<std::string>& arguments) {
    std::string text;
    for (const std::string& argument : arguments) text += argument + ' ';
    return text;
}

// The Qt window asks before Qt has taken out its own options, whose
// single-dash words hold the letters h and V: only the exact words answer.
TEST(CommandLine, OnlyTheExactHelpAndVersionWordsBeforeDoubleDashAnswer) {
    enum class Asks { nothing, help, version };
    // The first of the two words decides, so --version before --help gives the version. A double
    // dash ends the search, which leaves the -h after it unanswered.
    const std::pair<std::vector<std::string>, Asks> cases[] = {
        {{"-stylesheet", "x"}, Asks::nothing},
        {{"-platformtheme", "x"}, Asks::nothing},
        {{"-reverse", "-qwindowtitle", "Versions"}, Asks::nothing},
        {{"-hV"}, Asks::nothing},
        {{"-help"}, Asks::nothing},
        {{}, Asks::nothing},
        {{"--", "-h"}, Asks::nothing},
        {{"-h"}, Asks::help},
        {{"-style", "fusion", "--help"}, Asks::help},
        {{"-V"}, Asks::version},
        {{"-stylesheet", "x", "--version"}, Asks::version},
        {{"--version", "--help"}, Asks::version},
    };
    for (const auto& [arguments, asks] : cases) {
        SCOPED_TRACE(joined(arguments));
        const auto answer = help_or_version(arguments, "filesend");
        // An ASSERT, so that below this line a missing answer can only be an expected one, and the
        // loop may skip it.
        ASSERT_EQ(answer.has_value(), asks != Asks::nothing);
        if (!answer) continue;
        EXPECT_EQ(answer->stream, CommandLineAnswer::Stream::output);
        EXPECT_EQ(answer->exit_status, 0);
        EXPECT_EQ(answer->text.starts_with("Usage: "), asks == Asks::help) << answer->text;
    }
}

TEST(CommandLine, TheHelpNamesTheProgramAndBothOptionsAndTheVersionTheProject) {
    // The usage line repeats the program name as it was passed in, path included.
    EXPECT_EQ(help_or_version({"--help"}, "/usr/bin/filesend")->text,
              "Usage: /usr/bin/filesend [options]\n"
              "Opens the window that serves one file to receivers over TCP.\n"
              "\n"
              "Options:\n"
              "  -h, --help     Show this help and exit.\n"
              "  -V, --version  Show the version and exit.\n");
    EXPECT_EQ(help_or_version({"-V"}, "filesend")->text, "filesend " FILESEND_VERSION "\n");
}

TEST(CommandLine, AnyOtherArgumentIsAUsageErrorOnStandardError) {
    // The rows also fix which mistake is told when there are several. A value given to --help or
    // --version comes first, then unknown options, then the first stray argument: "-x --help=3"
    // reports the value, and "stray -x" reports x. An unknown long option is named without its
    // value, and joined letters are taken apart, so -hx reports x alone because h is known.
    const std::pair<std::vector<std::string>, std::string> cases[] = {
        {{"--no-such-option"}, "Unknown option 'no-such-option'."},
        {{"--foo=bar"}, "Unknown option 'foo'."},
        {{"--=x"}, "Unknown option ''."},
        {{"-hx"}, "Unknown option 'x'."},
        {{"-xyz"}, "Unknown options: x, y, z."},
        {{"--no-such", "-x"}, "Unknown options: no-such, x."},
        {{"--help=3"}, "Unexpected value after '--help'."},
        {{"--version=1", "--help=2"}, "Unexpected value after '--help'."},
        {{"-x", "--help=3"}, "Unexpected value after '--help'."},
        {{"stray"}, "Unexpected argument 'stray'."},
        {{"a", "b"}, "Unexpected argument 'a'."},
        {{"stray", "-x"}, "Unknown option 'x'."},
        {{"-"}, "Unexpected argument '-'."},
        {{"--", "-h"}, "Unexpected argument '-h'."},
    };
    for (const auto& [arguments, mistake] : cases) {
        SCOPED_TRACE(joined(arguments));
        EXPECT_EQ(answer_command_line(arguments, "filesend"),
                  (CommandLineAnswer{.stream = CommandLineAnswer::Stream::error,
                                     .text = "filesend: " + mistake + "\nTry 'filesend --help'.\n",
                                     .exit_status = 2}));
    }
}

TEST(CommandLine, NoArgumentsRunTheWindow) {
    EXPECT_EQ(answer_command_line({}, "filesend"), std::nullopt);
    // A double dash with nothing after it counts as no arguments.
    EXPECT_EQ(answer_command_line({"--"}, "filesend"), std::nullopt);
}

}  // namespace
}  // namespace filesend
