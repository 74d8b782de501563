#include "tools/serve/start_errors.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>

#include <cerrno>

#include "core/system_error_text.h"
#include "core/unique_fd.h"
#include "tools/common/terminal_text.h"

namespace filesend {
namespace {

constexpr int kNoLimit = 1 << 20;

// A path as the user typed it, with nothing in it that could move the cursor.
std::string quoted(const std::string& path) { return "'" + fit_to_columns(path, kNoLimit) + "'"; }

}  // namespace

std::string file_error_text(const std::string& path, const std::string& fallback) {
    const std::string cannot_serve = "cannot serve " + quoted(path) + ": ";
    struct stat status {};
    if (path.empty() || ::stat(path.c_str(), &status) != 0) {
        const int error = path.empty() ? ENOENT : errno;
        return cannot_serve + (error == ENOENT ? "no such file" : system_error_text(error));
    }
    if (S_ISDIR(status.st_mode)) return cannot_serve + "is a folder";
    if (!S_ISREG(status.st_mode)) return cannot_serve + "not a regular file";
    const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
    if (!fd.valid()) return cannot_serve + system_error_text(errno);
    if (::flock(fd.get(), LOCK_EX | LOCK_NB) != 0) {
        if (errno == EWOULDBLOCK)
            return quoted(path) + " is being served by another program (locked)";
        return cannot_serve + system_error_text(errno);
    }
    return fallback;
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
