/*
 * Turns the receive window's command line into either an answer to print or the values that fill
 * its boxes. receive_help_or_version looks only for the help and version words, while
 * read_receive_arguments walks the words once and returns at the first mistake. A caller has to
 * look at answer before arguments, since a folder read before a mistake stays in the result.
 */
#include "controller/receive_command_line.h"

#include <exception>

#include "protocol/default_port.h"

namespace filesend {
namespace {

std::string help_text(std::string_view program) {
    std::string text = "Usage: ";
    text.append(program)
        .append(
            " [HOST[:PORT]] [--output FOLDER]\n"
            "Opens the window that receives the file a filesend sender offers over TCP.\n"
            "HOST (a name or an IPv4 address) and PORT (default ")
        .append(kDefaultPortText)
        .append(
            ") fill the window's\n"
            "host and port boxes; nothing is received until Receive is pressed.\n"
            "\n"
            "Options:\n"
            "  -o, --output FOLDER  Save into FOLDER (default: the last folder used, at\n"
            "                       first the download folder).\n"
            "  -h, --help           Show this help and exit.\n"
            "  -V, --version        Show the version and exit.\n");
    return text;
}

}  // namespace

std::optional<CommandLineAnswer> receive_help_or_version(const std::vector<std::string>& arguments,
                                                         std::string_view program) {
    // The version line carries a fixed name, while the usage line follows the name passed in.
    return help_or_version(arguments, "filesend-receive", help_text(program));
}

ReadReceiveArguments read_receive_arguments(const std::vector<std::string>& arguments,
                                            std::string_view program) {
    ReadReceiveArguments read;
    std::optional<std::string> host;
    bool options_ended = false;
    for (std::size_t at = 0; at < arguments.size(); ++at) {
        const std::string& argument = arguments[at];
        // Only the first "--" is dropped; a second one is taken as the host.
        if (!options_ended && argument == "--") {
            options_ended = true;
        } else if (!options_ended && (argument == "-o" || argument == "--output")) {
            if (at + 1 == arguments.size()) {
                read.answer = usage_answer(program, "'" + argument + "' needs a FOLDER.");
                return read;
            }
            // Takes the next word whatever it looks like, so "-o --help" names a folder "--help",
            // and steps over it so that it is not read again.
            read.arguments.folder = arguments[++at];
        } else if (!options_ended && argument.starts_with("--output=")) {
            // 9 is the length of "--output="; with nothing after it the folder is set but empty,
            // which differs from not given.
            read.arguments.folder = argument.substr(9);
        } else if (!options_ended && argument.starts_with('-') && argument != "-") {
            read.answer = usage_answer(program, "Unknown option '" + argument + "'.");
            return read;
        } else if (host) {
            read.answer = usage_answer(program, "Unexpected argument '" + argument + "'.");
            return read;
        } else {
            host = argument;
        }
    }
    // Read after the loop, so an unknown option is reported before a malformed host.
    if (host) {
        try {
            read.arguments.sender = sender_address(*host);
        } catch (const std::exception& error) {
            read.answer = usage_answer(program, std::string(error.what()) + ".");
        }
    }
    return read;
}

}  // namespace filesend
