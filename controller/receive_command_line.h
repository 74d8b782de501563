#pragma once
// The receive window's command line: filesend-receive [HOST[:PORT]]
// [--output FOLDER], --help and --version. What it gives fills the boxes.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "controller/command_line_answer.h"
#include "controller/sender_address.h"

namespace filesend {

struct ReceiveArguments {
    std::optional<SenderAddress> sender{};
    std::optional<std::string> folder{};  // UTF-8

    bool operator==(const ReceiveArguments&) const = default;
};

// Arguments are those after the program's name, UTF-8. -h/--help or
// -V/--version before any "--": the help (its usage line naming program) or
// the version ("filesend-receive 0.1.0") on standard output, status 0.
// Asked before the toolkit has taken its own options out, so that the
// manual page can be made without a display.
std::optional<CommandLineAnswer> receive_help_or_version(const std::vector<std::string>& arguments,
                                                         std::string_view program);

// The arguments the toolkit has left: at most one HOST[:PORT] (read as the
// host box reads it) and -o/--output FOLDER (also --output=FOLDER). Anything
// else is a usage error on standard error with status 2.
struct ReadReceiveArguments {
    std::optional<CommandLineAnswer> answer{};  // set: end with it
    ReceiveArguments arguments{};
};
ReadReceiveArguments read_receive_arguments(const std::vector<std::string>& arguments,
                                            std::string_view program);

}  // namespace filesend
