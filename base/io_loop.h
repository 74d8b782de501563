#pragma once
// The one loop around a read or write call of the system: a call may move
// fewer bytes than asked, and a signal may interrupt it (errno EINTR) before
// it moves any. The call itself comes from the caller, so that this layer
// needs no system header.

#include <cerrno>
#include <cstddef>
#include <span>

namespace filesend {

// What a loop did: the bytes moved, and the errno of the call that failed
// (0 when none did).
struct IoOutcome {
    std::size_t done = 0;
    int error = 0;

    bool failed() const { return error != 0; }
    // The errno that explains a loop that stopped short of its bytes: a
    // write that moves nothing without failing counts as an I/O error.
    int shortfall_error() const { return error != 0 ? error : EIO; }
};

// Calls `operation()` again while it fails with EINTR; returns its first
// other result (a signed count, negative on failure with errno set).
template <typename Operation>
auto retry_interrupted(Operation operation) {
    for (;;) {
        const auto result = operation();
        if (result >= 0 || errno != EINTR) return result;
    }
}

// Calls `operation(rest)`, where `rest` is the part of `bytes` not yet moved,
// until every byte is moved, a call moves none (the end of a file or
// stream), or a call fails other than with EINTR. `operation` returns a
// signed count, negative on failure with errno set.
template <typename Byte, typename Operation>
IoOutcome io_all_bytes(std::span<Byte> bytes, Operation operation) {
    IoOutcome outcome;
    while (outcome.done < bytes.size()) {
        const auto moved =
            retry_interrupted([&] { return operation(bytes.subspan(outcome.done)); });
        if (moved < 0) {
            outcome.error = errno;
            break;
        }
        if (moved == 0) break;
        outcome.done += static_cast<std::size_t>(moved);
    }
    return outcome;
}

}  // namespace filesend
