#pragma once
// What the window program answers on its command line before any window:
// the help, the version or a usage error. The views print the answer.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "net/ipv4_range.h"

namespace filesend {

struct CommandLineAnswer {
    enum class Stream { output, error };

    Stream stream = Stream::output;
    std::string text{};  // UTF-8, lines ended with LF
    int exit_status = 0;

    bool operator==(const CommandLineAnswer&) const = default;
};

// Arguments are those after the program's name, UTF-8. Only the exact words
// -h, --help, -V and --version before any "--" ask: the help (its usage line
// naming program) or the version on standard output, status 0. The Qt window
// asks before Qt has taken out its own options, whose single-dash words
// (-stylesheet, -platform, ...) hold the letters h and V.
std::optional<CommandLineAnswer> help_or_version(const std::vector<std::string>& arguments,
                                                 std::string_view program);

// What the window's command line asks of it.
struct WindowArguments {
    AllowList allowed{};  // from -a/--allow ADDR[/BITS], in order; empty: everyone

    bool operator==(const WindowArguments&) const = default;
};

// The window takes no argument and one option with a value, -a/--allow
// ADDR[/BITS] (also --allow=ADDR[/BITS], and -aADDR[/BITS] as the last of a
// run of one-letter options), as often as wanted. Anything else, a missing
// value or one that is no IPv4 address or range, is reported on standard
// error with status 2. Long options end at "=", a single-dash word is a run
// of one-letter options; "-" and what follows "--" are arguments.
struct ReadWindowArguments {
    std::optional<CommandLineAnswer> answer{};  // set: end with it
    WindowArguments arguments{};
};
ReadWindowArguments read_window_arguments(const std::vector<std::string>& arguments);
// read_window_arguments' answer alone.
std::optional<CommandLineAnswer> usage_error(const std::vector<std::string>& arguments);

// The help or the version, else a usage error, else nothing: run the window.
std::optional<CommandLineAnswer> answer_command_line(const std::vector<std::string>& arguments,
                                                     std::string_view program);

}  // namespace filesend
