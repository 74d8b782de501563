#pragma once
// The send window's command line: the help, the version, the allow list,
// and a usage error for anything else.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "controller/command_line_answer.h"
#include "net/ipv4_range.h"

namespace filesend {

// The help (its usage line naming program) or the version ("filesend
// 0.1.0"), as help_or_version in command_line_answer.h asks for them.
std::optional<CommandLineAnswer> send_help_or_version(const std::vector<std::string>& arguments,
                                                      std::string_view program);

// What the window's command line asks of it.
struct SendArguments {
    AllowList allowed{};  // from -a/--allow ADDR[/BITS], in order; empty: everyone

    bool operator==(const SendArguments&) const = default;
};

// The window takes no argument and one option with a value, -a/--allow
// ADDR[/BITS] (also --allow=ADDR[/BITS], and -aADDR[/BITS] as the last of a
// run of one-letter options), as often as wanted. Anything else, a missing
// value or one that is no IPv4 address or range, is reported on standard
// error with status 2. Long options end at "=", a single-dash word is a run
// of one-letter options; "-" and what follows "--" are arguments.
struct ReadSendArguments {
    std::optional<CommandLineAnswer> answer{};  // set: end with it
    SendArguments arguments{};
};
ReadSendArguments read_send_arguments(const std::vector<std::string>& arguments);
// read_send_arguments' answer alone.
std::optional<CommandLineAnswer> send_usage_error(const std::vector<std::string>& arguments);

// The help or the version, else a usage error, else nothing: run the window.
std::optional<CommandLineAnswer> answer_send_command_line(const std::vector<std::string>& arguments,
                                                          std::string_view program);

}  // namespace filesend
