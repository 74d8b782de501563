#include "tools/serve/start_errors.h"

#include "tools/common/terminal_text.h"

namespace filesend {
namespace {

constexpr int kNoLimit = 1 << 20;

}  // namespace

std::string quoted_path(const std::string& path) {
    return "'" + fit_to_columns(path, kNoLimit) + "'";
}

std::string listen_error_text(std::uint16_t port, const Error& error) {
    const std::string port_text = "port " + std::to_string(port);
    if (dynamic_cast<const BindFailed*>(&error)) return port_text + " is already in use";
    // A socket error's message is "Socket Error # n" CR LF and the text.
    std::string text = error.what();
    if (const auto line_end = text.find("\r\n"); line_end != std::string::npos) {
        text.erase(0, line_end + 2);
    }
    while (!text.empty() && text.back() == '.') text.pop_back();
    return "cannot listen on " + port_text + ": " + text;
}

}  // namespace filesend
