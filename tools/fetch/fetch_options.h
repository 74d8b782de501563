#pragma once
// The fetch program's command line.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "base/usage_error.h"
#include "protocol/port.h"
#include "receive/receive_events.h"

namespace filesend {

struct FetchOptions {
    std::string host;
    std::uint16_t port = static_cast<std::uint16_t>(kDefaultPort);
    std::optional<std::filesystem::path> output;  // a folder or a file; none: the offered name
    bool to_stdout = false;                       // --output -
    std::optional<int> depth;                     // none: follows the link; --depth K
    bool resume = false;
    bool force = false;
    bool quiet = false;
    bool send_end = true;
    std::chrono::seconds timeout{60};
    // How a name that is not UTF-8 is read: a Chinese Windows sender's code page.
    NameEncoding name_encoding = NameEncoding::gb18030;
};

void print_usage(std::FILE* out);

// Fills `options` from the command line. Returns an exit code when the
// program should end at once: 0 after --help or --version, kUsageError
// after a message on standard error.
std::optional<int> parse_fetch_options(int argc, char** argv, FetchOptions& options);

}  // namespace filesend
