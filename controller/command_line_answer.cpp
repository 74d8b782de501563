/*
 * Builds the answers a program prints instead of opening its window; the caller does the printing
 * and exits with the status held in the answer.
 */
#include "controller/command_line_answer.h"

#include "base/usage_error.h"
#include "base/version.h"

namespace filesend {

std::optional<CommandLineAnswer> help_or_version(const std::vector<std::string>& arguments,
                                                 std::string_view name, std::string_view help) {
    for (const std::string& argument : arguments) {
        // Words after "--" are plain arguments, so {"--", "-h"} gives nothing here.
        if (argument == "--") break;
        if (argument == "-h" || argument == "--help")
            return CommandLineAnswer{.text = std::string(help)};
        if (argument == "-V" || argument == "--version") {
            // FILESEND_VERSION has to be a string literal, because it is joined to its neighbours
            // as adjacent literals.
            return CommandLineAnswer{.text = std::string(name) + " " FILESEND_VERSION "\n"};
        }
    }
    return std::nullopt;
}

CommandLineAnswer usage_answer(std::string_view name, std::string_view mistake) {
    std::string text(name);
    text.append(": ").append(mistake).append("\nTry '").append(name).append(" --help'.\n");
    return {.stream = CommandLineAnswer::Stream::error,
            .text = std::move(text),
            .exit_status = kUsageError};
}

}  // namespace filesend
