/*
 * Writes and flushes text at once, so that a write error surfaces here as a FetchError instead of
 * at exit.
 */
#include "tools/fetch/checked_output.h"

#include <cerrno>

#include "base/system_error_text.h"
#include "receive/receive_events.h"

namespace filesend {

void write_checked(const CheckedStream& stream, const std::string& text, const char* what) {
    const std::string failure = std::string("Cannot write ") + what + " to " + stream.name + ": ";
    if (stream.closed_at_start) throw FetchError(failure + "it was closed");
    // Cleared so that an error left from an earlier call is not reported as the reason.
    errno = 0;
    const bool written = std::fputs(text.c_str(), stream.file) >= 0;
    if (!written || std::fflush(stream.file) != 0 || std::ferror(stream.file) != 0) {
        const int error = errno;
        std::clearerr(stream.file);
        throw FetchError(failure + (error != 0 ? system_error_text(error) : "the write failed"));
    }
}

}  // namespace filesend
