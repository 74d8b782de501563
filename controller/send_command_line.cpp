/*
 * Turns the send window's arguments into either an answer to end with or the list of allowed
 * ranges. Help and version are looked for first; otherwise one pass over the words feeds each
 * option to an OptionReading, which gathers ranges and mistakes and tells the loop whether it used
 * up the next word. Mistakes are judged only after the whole pass, so their order of precedence,
 * not their place on the line, decides which one is reported.
 */
#include "controller/send_command_line.h"

#include <algorithm>

#include "core/errors.h"

namespace filesend {
namespace {

// One-letter and long names share this test, so "--h" is accepted just as "-h" is.
bool is_option(std::string_view name) {
    return name == "h" || name == "help" || name == "V" || name == "version";
}

bool is_allow_option(std::string_view name) { return name == "a" || name == "allow"; }

std::string help_text(std::string_view program) {
    std::string text = "Usage: ";
    text.append(program).append(
        " [options]\n"
        "Opens the window that serves one file to receivers over TCP.\n"
        "\n"
        "Options:\n"
        "  -a, --allow ADDR[/BITS]  Serve only receivers at this IPv4 address or in\n"
        "                           this range; repeatable (default: every receiver).\n"
        "  -h, --help               Show this help and exit.\n"
        "  -V, --version            Show the version and exit.\n");
    return text;
}

// The options, read as the window has always read those without a value:
// what is wrong, or nothing when every option is known and every range good.
class OptionReading {
public:
    // The next argument, for an option whose value is not in its own word.
    using NextArgument = std::optional<std::string>;

    // True when the next argument was taken as the option's value.
    bool read_long(const std::string& argument, const NextArgument& next) {
        const std::size_t assign = argument.find('=');
        const std::string name =
            argument.substr(2, assign == std::string::npos ? assign : assign - 2);
        if (is_allow_option(name)) {
            if (assign == std::string::npos) return allow(next);
            // The value is in this word, so the next one is left for the loop; "--allow=" hands on
            // an empty value rather than taking the next word.
            allow(argument.substr(assign + 1));
            return false;
        }
        if (!is_option(name)) {
            unknown_.push_back(name);
        } else if (assign != std::string::npos) {
            value_after_ = argument.substr(0, assign);
        }
        return false;
    }

    bool read_short(const std::string& argument, const NextArgument& next) {
        for (std::size_t at = 1; at < argument.size(); ++at) {
            const std::string name(1, argument[at]);
            if (is_allow_option(name)) {
                if (at + 1 == argument.size()) return allow(next);
                allow(argument.substr(at + 1));
                return false;
            }
            if (!is_option(name)) unknown_.push_back(name);
        }
        return false;
    }

    const AllowList& allowed() const { return allowed_; }

    // One mistake is reported at a time: a value after an option that takes none, then the first
    // bad range, then the unknown names together.
    std::optional<std::string> mistake() const {
        if (!value_after_.empty()) return "Unexpected value after '" + value_after_ + "'.";
        if (!bad_range_.empty()) return bad_range_;
        if (unknown_.size() == 1) return "Unknown option '" + unknown_.front() + "'.";
        if (unknown_.empty()) return std::nullopt;
        std::string names = unknown_.front();
        for (std::size_t i = 1; i < unknown_.size(); ++i) names += ", " + unknown_[i];
        return "Unknown options: " + names + ".";
    }

private:
    // True when there was a value to take.
    bool allow(const NextArgument& value) {
        if (!value) {
            if (bad_range_.empty()) bad_range_ = "Option 'allow' needs an ADDR[/BITS].";
            return false;
        }
        try {
            allowed_.push_back(Ipv4Range::from_text(*value));
        } catch (const NotAnAddress& error) {
            // A bad value still counts as taken, or the loop would read it again as an argument of
            // its own.
            if (bad_range_.empty()) bad_range_ = std::string(error.what()) + ".";
        }
        return true;
    }

    std::vector<std::string> unknown_;
    // The option as typed, dashes included; a later one overwrites it.
    std::string value_after_;
    std::string bad_range_;  // the first
    AllowList allowed_;
};

}  // namespace

std::optional<CommandLineAnswer> send_help_or_version(const std::vector<std::string>& arguments,
                                                      std::string_view program) {
    return help_or_version(arguments, "filesend", help_text(program));
}

ReadSendArguments read_send_arguments(const std::vector<std::string>& arguments) {
    OptionReading options;
    std::optional<std::string> first_argument;
    bool options_ended = false;
    for (std::size_t at = 0; at < arguments.size(); ++at) {
        const std::string& argument = arguments[at];
        // Offered whatever it looks like: in "--allow --help" the second word is the value.
        const OptionReading::NextArgument next =
            at + 1 < arguments.size() ? OptionReading::NextArgument(arguments[at + 1])
                                      : std::nullopt;
        // "-" must be caught here, before the branches that read a leading dash as an option.
        if (options_ended || argument == "-" || !argument.starts_with('-')) {
            if (!first_argument) first_argument = argument;
        } else if (argument == "--") {
            options_ended = true;
        } else if (argument.starts_with("--") ? options.read_long(argument, next)
                                              : options.read_short(argument, next)) {
            ++at;
        }
    }
    std::optional<std::string> mistake = options.mistake();
    // A stray argument is reported only when the options hold no mistake.
    if (!mistake && first_argument) mistake = "Unexpected argument '" + *first_argument + "'.";
    if (mistake) return {.answer = usage_answer("filesend", *mistake)};
    return {.arguments = {.allowed = options.allowed()}};
}

std::optional<CommandLineAnswer> send_usage_error(const std::vector<std::string>& arguments) {
    return read_send_arguments(arguments).answer;
}

std::optional<CommandLineAnswer> answer_send_command_line(const std::vector<std::string>& arguments,
                                                          std::string_view program) {
    if (auto answer = send_help_or_version(arguments, program)) return answer;
    return send_usage_error(arguments);
}

}  // namespace filesend
