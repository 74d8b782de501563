#pragma once
// What a window program answers on its command line before any window: the
// help, the version or a usage error. The views print the answer.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace filesend {

struct CommandLineAnswer {
    enum class Stream { output, error };

    Stream stream = Stream::output;
    std::string text{};  // UTF-8, lines ended with LF
    int exit_status = 0;

    bool operator==(const CommandLineAnswer&) const = default;
};

// Arguments are those after the program's name, UTF-8. Only the exact words
// -h, --help, -V and --version before any "--" ask: the help, or the version
// after the program's name ("filesend-receive 0.1.0"), on standard output
// with status 0. The Qt windows ask before Qt has taken out its own options,
// whose single-dash words (-stylesheet, -platform, ...) hold the letters h
// and V.
std::optional<CommandLineAnswer> help_or_version(const std::vector<std::string>& arguments,
                                                 std::string_view name, std::string_view help);

// "NAME: MISTAKE\nTry 'NAME --help'.\n" on standard error, with the status of
// every program whose command line cannot be used.
CommandLineAnswer usage_answer(std::string_view name, std::string_view mistake);

}  // namespace filesend
