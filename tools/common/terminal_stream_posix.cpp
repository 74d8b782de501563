#include <sys/ioctl.h>
#include <unistd.h>

#include <csignal>

#include "tools/common/terminal_stream.h"

namespace filesend {

void prepare_standard_streams() {
    // A reader that leaves (filesend-serve FILE | head -1) must end the
    // printing, never the program: writes then fail with EPIPE instead.
    std::signal(SIGPIPE, SIG_IGN);
}

bool is_terminal(std::FILE* stream) { return ::isatty(::fileno(stream)) == 1; }

int terminal_columns(std::FILE* stream) {
    winsize size{};
    if (::ioctl(::fileno(stream), TIOCGWINSZ, &size) != 0 || size.ws_col == 0) return 80;
    return size.ws_col;
}

bool write_text(std::FILE* stream, std::string_view text) {
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size() &&
           std::fflush(stream) == 0;
}

std::tm local_time(std::time_t seconds) {
    std::tm local{};
    localtime_r(&seconds, &local);
    return local;
}

}  // namespace filesend
