#include "controller/receive_command_line.h"

#include <exception>

#include "base/version.h"

namespace filesend {
namespace {

constexpr int kUsageError = 2;

CommandLineAnswer help_text(std::string_view program) {
    std::string text = "Usage: ";
    text.append(program).append(
        " [HOST[:PORT]] [--output FOLDER]\n"
        "Opens the window that receives the file a filesend sender offers over TCP.\n"
        "HOST (a name or an IPv4 address) and PORT (default 9925) fill the window's\n"
        "host and port boxes; nothing is received until Receive is pressed.\n"
        "\n"
        "Options:\n"
        "  -o, --output FOLDER  Save into FOLDER (default: the last folder used, at\n"
        "                       first the download folder).\n"
        "  -h, --help           Show this help and exit.\n"
        "  -V, --version        Show the version and exit.\n");
    return {.text = std::move(text)};
}

CommandLineAnswer usage_error(std::string_view program, const std::string& mistake) {
    const std::string name(program);
    return {.stream = CommandLineAnswer::Stream::error,
            .text = name + ": " + mistake + "\nTry '" + name + " --help'.\n",
            .exit_status = kUsageError};
}

}  // namespace

std::optional<CommandLineAnswer> receive_help_or_version(const std::vector<std::string>& arguments,
                                                         std::string_view program) {
    for (const std::string& argument : arguments) {
        if (argument == "--") break;
        if (argument == "-h" || argument == "--help") return help_text(program);
        if (argument == "-V" || argument == "--version") {
            return CommandLineAnswer{.text = "filesend-receive " FILESEND_VERSION "\n"};
        }
    }
    return std::nullopt;
}

ReadReceiveArguments read_receive_arguments(const std::vector<std::string>& arguments,
                                            std::string_view program) {
    ReadReceiveArguments read;
    std::optional<std::string> host;
    bool options_ended = false;
    for (std::size_t at = 0; at < arguments.size(); ++at) {
        const std::string& argument = arguments[at];
        if (!options_ended && argument == "--") {
            options_ended = true;
        } else if (!options_ended && (argument == "-o" || argument == "--output")) {
            if (at + 1 == arguments.size()) {
                read.answer = usage_error(program, "'" + argument + "' needs a FOLDER.");
                return read;
            }
            read.arguments.folder = arguments[++at];
        } else if (!options_ended && argument.starts_with("--output=")) {
            read.arguments.folder = argument.substr(9);
        } else if (!options_ended && argument.starts_with('-') && argument != "-") {
            read.answer = usage_error(program, "Unknown option '" + argument + "'.");
            return read;
        } else if (host) {
            read.answer = usage_error(program, "Unexpected argument '" + argument + "'.");
            return read;
        } else {
            host = argument;
        }
    }
    if (host) {
        try {
            read.arguments.sender = sender_address(*host);
        } catch (const std::exception& error) {
            read.answer = usage_error(program, std::string(error.what()) + ".");
        }
    }
    return read;
}

}  // namespace filesend
