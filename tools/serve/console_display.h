#pragma once
// What the serve program shows of the service. Connection threads only store
// into a small model under one mutex; the main loop takes a snapshot of it at most
// ten times a second and prints it, so no connection thread ever waits for
// the terminal.

#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "core/display_state.h"

namespace filesend {

struct DisplaySnapshot {
    // Status texts other than the position text, in the order they were set,
    // since the last snapshot. Position texts come one per chunk, so only the
    // latest is kept, in `status`.
    std::vector<std::string> events;
    std::string status;
    std::uint64_t status_version = 0;  // grows with every status text
    std::int32_t progress_max = 0;
    std::int32_t progress_position = 0;
};

class ConsoleDisplay {
public:
    // More events than this between two snapshots drop the oldest.
    static constexpr std::size_t kMaxPendingEvents = 64;

    // The service's change listener: called under the transfer's lock, so it
    // only stores.
    void on_change(const DisplayState& state);

    // Moves the pending events out and copies the rest, reusing the
    // snapshot's storage.
    void take_snapshot(DisplaySnapshot& snapshot);

private:
    mutable std::mutex mutex_;
    std::deque<std::string> events_;
    std::string status_;
    std::uint64_t status_version_ = 0;
    std::int32_t progress_max_ = 0;
    std::int32_t progress_position_ = 0;
};

// True for the per-chunk text "当前传输位置…/大小…".
bool is_position_text(std::string_view text);

}  // namespace filesend
