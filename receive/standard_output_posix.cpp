/*
 * Sends the bytes through write, which may take fewer than it is given, so the loop offers it what
 * is left; a shortfall becomes an exception that carries the count written.
 */
#include <unistd.h>

#include <string>

#include "base/io_loop.h"
#include "base/system_error_text.h"
#include "client/fetch_error.h"
#include "receive/standard_output.h"

namespace filesend {

void write_to_standard_output(std::span<const char> bytes) {
    const IoOutcome written = io_all_bytes(bytes, [](std::span<const char> rest) {
        return ::write(STDOUT_FILENO, rest.data(), rest.size());
    });
    // Never true for empty input, which therefore succeeds.
    if (written.done < bytes.size()) {
        throw FetchWriteCutShort(std::string("Writing to standard output failed: ") +
                                     system_error_text(written.shortfall_error()),
                                 written.done);
    }
}

}  // namespace filesend
