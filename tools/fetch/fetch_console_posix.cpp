/*
 * Opens the closed standard streams and ignores SIGPIPE, then writes in a loop that turns a
 * shortfall into FetchError.
 */
#include <signal.h>
#include <unistd.h>

#include <string>

#include "client/fetch_error.h"
#include "core/io_loop.h"
#include "core/standard_streams.h"
#include "core/system_error_text.h"
#include "tools/fetch/fetch_console.h"

namespace filesend {

ClosedAtStart prepare_standard_streams() {
    const ClosedStandardStreams closed = open_closed_standard_streams();
    ::signal(SIGPIPE, SIG_IGN);
    return {closed.output, closed.error};
}

bool error_stream_is_terminal() { return isatty(STDERR_FILENO) == 1; }

void write_to_standard_output(std::span<const char> bytes) {
    // One write may take fewer bytes than asked, so the lambda is handed what still remains.
    const IoOutcome written = io_all_bytes(bytes, [](std::span<const char> rest) {
        return ::write(STDOUT_FILENO, rest.data(), rest.size());
    });
    // With SIGPIPE ignored, a reader gone away ends here as EPIPE.
    if (written.done < bytes.size()) {
        throw FetchError(std::string("Writing to standard output failed: ") +
                         system_error_text(written.shortfall_error()));
    }
}

}  // namespace filesend
