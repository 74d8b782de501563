#pragma once
// The serve program's command line.

#include <cstdint>
#include <optional>
#include <string>

#include "base/usage_error.h"
#include "protocol/default_port.h"
#include "service/file_service.h"

namespace filesend {

struct ServeOptions {
    std::string file;
    std::uint16_t port = static_cast<std::uint16_t>(kDefaultPort);
    std::string bind_address;  // empty: every IPv4 interface
    AllowList allowed;         // empty: every receiver
    bool once = false;
};

// Reads the command line into `options`; an exit code when the program
// should end at once (help, version, or a usage error already reported).
std::optional<int> parse_serve_options(int argc, char** argv, ServeOptions& options);

}  // namespace filesend
