/*
 * Decides from the arguments whether the program answers with text and a status instead of opening
 * its window. A request for help or the version is looked for first, and only without one are the
 * arguments checked for mistakes. That check sorts every word into option or argument, lets
 * OptionReading gather what is wrong with the options, and reports one mistake at the end. No
 * answer from either step means there is nothing to print.
 */
#include "controller/command_line.h"

#include <algorithm>

#include "base/version.h"
#include "protocol/usage_error.h"

namespace filesend {
namespace {

bool is_option(std::string_view name) {
    return name == "h" || name == "help" || name == "V" || name == "version";
}

CommandLineAnswer help_text(std::string_view program) {
    std::string text = "Usage: ";
    text.append(program).append(
        " [options]\n"
        "Opens the window that serves one file to receivers over TCP.\n"
        "\n"
        "Options:\n"
        "  -h, --help     Show this help and exit.\n"
        "  -V, --version  Show the version and exit.\n");
    return {.text = std::move(text)};
}

// The options none of which take a value, read as the window has always read
// them: what is wrong, or nothing when every option is known.
class OptionReading {
public:
    // "--help=x" has its '=' at 6, so the name is the 4 characters from 2, "help", and the value
    // is refused as following "--help". Without '=' the count is npos, which takes the rest of the
    // word.
    void read_long(const std::string& argument) {
        const std::size_t assign = argument.find('=');
        const std::string name =
            argument.substr(2, assign == std::string::npos ? assign : assign - 2);
        if (!is_option(name)) {
            unknown_.push_back(name);
        } else if (assign != std::string::npos) {
            value_after_ = argument.substr(0, assign);
        }
    }

    // Reads each letter after the dash as an option of its own: "-hx" leaves only x unknown.
    void read_short(const std::string& argument) {
        for (std::size_t at = 1; at < argument.size(); ++at) {
            const std::string name(1, argument[at]);
            if (!is_option(name)) unknown_.push_back(name);
        }
    }

    // A value given to a known option outranks unknown options, whatever their order. Unknown
    // names are listed without dashes, in the order read: "-x --foo" gives "Unknown options: x,
    // foo."
    std::optional<std::string> mistake() const {
        if (!value_after_.empty()) return "Unexpected value after '" + value_after_ + "'.";
        if (unknown_.size() == 1) return "Unknown option '" + unknown_.front() + "'.";
        if (unknown_.empty()) return std::nullopt;
        std::string names = unknown_.front();
        for (std::size_t i = 1; i < unknown_.size(); ++i) names += ", " + unknown_[i];
        return "Unknown options: " + names + ".";
    }

private:
    std::vector<std::string> unknown_;
    std::string value_after_;
};

}  // namespace

std::optional<CommandLineAnswer> help_or_version(const std::vector<std::string>& arguments,
                                                 std::string_view program) {
    for (const std::string& argument : arguments) {
        // Words after "--" are arguments, so "-- --help" does not ask for help.
        if (argument == "--") break;
        if (argument == "-h" || argument == "--help") return help_text(program);
        if (argument == "-V" || argument == "--version") {
            return CommandLineAnswer{.text = "filesend " FILESEND_VERSION "\n"};
        }
    }
    return std::nullopt;
}

std::optional<CommandLineAnswer> usage_error(const std::vector<std::string>& arguments) {
    OptionReading options;
    std::optional<std::string> first_argument;
    bool options_ended = false;
    for (const std::string& argument : arguments) {
        // A lone "-" has to be caught here, or it would pass as a run of no letters. An empty word
        // has no dash and counts as an argument too.
        if (options_ended || argument == "-" || !argument.starts_with('-')) {
            // Only the first argument is kept, as the message names just one.
            if (!first_argument) first_argument = argument;
        } else if (argument == "--") {
            // Tested ahead of the long options, since "--" also starts with "--" and would be read
            // as an option with an empty name.
            options_ended = true;
        } else if (argument.starts_with("--")) {
            options.read_long(argument);
        } else {
            options.read_short(argument);
        }
    }
    std::optional<std::string> mistake = options.mistake();
    // A stray argument is reported only when the options hold no mistake: "file -x" complains of
    // x.
    if (!mistake && first_argument) mistake = "Unexpected argument '" + *first_argument + "'.";
    if (!mistake) return std::nullopt;
    return CommandLineAnswer{.stream = CommandLineAnswer::Stream::error,
                             .text = "filesend: " + *mistake + "\nTry 'filesend --help'.\n",
                             .exit_status = kUsageError};
}

std::optional<CommandLineAnswer> answer_command_line(const std::vector<std::string>& arguments,
                                                     std::string_view program) {
    // Asking first lets help win over mistakes: "--bogus --help" shows the help with status 0.
    if (auto answer = help_or_version(arguments, program)) return answer;
    return usage_error(arguments);
}

}  // namespace filesend
