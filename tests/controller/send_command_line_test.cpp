/*
 * Runs the send window's command line handling over tables of argument lists and compares the
 * results word for word, without opening a window. An early check answers help and version alone,
 * while the full reading either yields the allowed ranges or an answer to print with its exit
 * status. An empty optional means there is nothing to print, so the window may start. Each table
 * row runs under a trace holding its arguments, so a failure names its row.
 */
#include "controller/send_command_line.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "base/version.h"

namespace filesend {
namespace {

// Puts a space after each argument, so {"-a", "x"} becomes "-a x " and an empty list becomes an
// empty text.
std::string joined(const std::vector<std::string>& arguments) {
    std::string text;
    for (const std::string& argument : arguments) text += argument + ' ';
    return text;
}

// The Qt window asks before Qt has taken out its own options, whose
// single-dash words hold the letters h and V: only the exact words answer.
TEST(SendCommandLine, OnlyTheExactHelpAndVersionWordsBeforeDoubleDashAnswer) {
    enum class Asks { nothing, help, version };
    // The first exact word decides when two are given, so "--version" before "--help" asks for the
    // version. Joined letters such as "-hV" are not taken apart here, and "--" ends the search.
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
        const auto answer = send_help_or_version(arguments, "filesend");
        // A mismatch ends the whole test at this row; a row that rightly has no answer leaves
        // through the continue below, before the optional is read.
        ASSERT_EQ(answer.has_value(), asks != Asks::nothing);
        if (!answer) continue;
        EXPECT_EQ(answer->stream, CommandLineAnswer::Stream::output);
        EXPECT_EQ(answer->exit_status, 0);
        // One comparison covers both kinds: help must start with "Usage: " and the version must
        // not.
        EXPECT_EQ(answer->text.starts_with("Usage: "), asks == Asks::help) << answer->text;
    }
}

TEST(SendCommandLine, TheHelpNamesTheProgramAndEveryOptionAndTheVersionTheProject) {
    // The program name is printed just as it was passed, with its path.
    EXPECT_EQ(send_help_or_version({"--help"}, "/usr/bin/filesend")->text,
              "Usage: /usr/bin/filesend [options]\n"
              "Opens the window that serves one file to receivers over TCP.\n"
              "\n"
              "Options:\n"
              "  -a, --allow ADDR[/BITS]  Serve only receivers at this IPv4 address or in\n"
              "                           this range; repeatable (default: every receiver).\n"
              "  -h, --help               Show this help and exit.\n"
              "  -V, --version            Show the version and exit.\n");
    // FILESEND_VERSION has to be a string literal, because it is joined to its neighbours at
    // compile time.
    EXPECT_EQ(send_help_or_version({"-V"}, "filesend")->text, "filesend " FILESEND_VERSION "\n");
}

TEST(SendCommandLine, AnyOtherArgumentIsAUsageErrorOnStandardError) {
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
        {{"--allow"}, "Option 'allow' needs an ADDR[/BITS]."},
        {{"-a"}, "Option 'allow' needs an ADDR[/BITS]."},
        {{"--allow", "10.0.0.0/33"}, "'10.0.0.0/33' has no mask of 0 to 32 bits after its '/'."},
        {{"--allow=10.0.0.0/x"}, "'10.0.0.0/x' has no mask of 0 to 32 bits after its '/'."},
        {{"-a", "10.1.2.3/8"},
         "'10.1.2.3/8' has address bits past its mask: the range is 10.0.0.0/8."},
        {{"-a", "somehost"}, "'somehost' is not an IPv4 address."},
        {{"--allow=", "-x"}, "'' is not an IPv4 address."},
        {{"--allow", "1.2.3.4", "stray"}, "Unexpected argument 'stray'."},
        {{"--allow", "1.2.3.4", "-a"}, "Option 'allow' needs an ADDR[/BITS]."},
    };
    for (const auto& [arguments, mistake] : cases) {
        SCOPED_TRACE(joined(arguments));
        // Compares the whole answer, so a missing one fails too, as does a wrong stream, hint or
        // exit status.
        EXPECT_EQ(answer_send_command_line(arguments, "filesend"),
                  (CommandLineAnswer{.stream = CommandLineAnswer::Stream::error,
                                     .text = "filesend: " + mistake + "\nTry 'filesend --help'.\n",
                                     .exit_status = 2}));
    }
}

TEST(SendCommandLine, EveryAllowFormGivesItsRangeInOrder) {
    // A lone address becomes a range of one, /32. The short option takes its value apart or
    // attached, and repeated options add up in the order given.
    const std::pair<std::vector<std::string>, std::vector<std::string>> cases[] = {
        {{}, {}},
        {{"--allow", "127.0.0.2"}, {"127.0.0.2/32"}},
        {{"--allow=10.0.0.0/8"}, {"10.0.0.0/8"}},
        {{"-a", "192.168.1.0/24", "-a192.168.2.0/24"}, {"192.168.1.0/24", "192.168.2.0/24"}},
        {{
             "-a",
             "0.0.0.0/0",
             "--",
         },
         {"0.0.0.0/0"}},
    };
    for (const auto& [arguments, ranges] : cases) {
        SCOPED_TRACE(joined(arguments));
        const ReadSendArguments read = read_send_arguments(arguments);
        // The message after << is evaluated when the check fails, which is just when the answer
        // holds a value to read.
        ASSERT_EQ(read.answer, std::nullopt) << read.answer->text;
        std::vector<std::string> texts;
        for (const Ipv4Range& range : read.arguments.allowed) texts.push_back(range.text());
        EXPECT_EQ(texts, ranges);
    }
}

TEST(SendCommandLine, NoArgumentsRunTheWindow) {
    // A lone "--" adds no argument of its own, so it counts as an empty command line.
    EXPECT_EQ(answer_send_command_line({}, "filesend"), std::nullopt);
    EXPECT_EQ(answer_send_command_line({"--"}, "filesend"), std::nullopt);
}

}  // namespace
}  // namespace filesend
