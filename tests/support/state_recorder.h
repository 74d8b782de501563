#pragma once
// Records every state a transfer shows, in order, as a front end listening to
// it would see it. Thread-safe.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "core/display_state.h"
#include "core/status_texts.h"

namespace filesend {

class StateRecorder {
public:
    StateRecorder() = default;
    // Becomes the change listener of a Transfer or a FileService, which must
    // not call it once the recorder is gone.
    template <typename Source>
    explicit StateRecorder(Source& source) {
        source.set_change_listener(listener());
    }

    // A change listener that records into this recorder.
    std::function<void(const TransferState&)> listener() {
        return [this](const TransferState& state) { record(display_state_of(state)); };
    }

    // The state now: the last one recorded, or the state at start.
    DisplayState last() const;
    std::string status_text() const { return last().status_text; }
    StatusKind status_kind() const { return last().status_kind; }
    std::int32_t progress_position() const { return last().progress_position; }
    std::int32_t progress_max() const { return last().progress_max; }
    bool armed() const { return last().armed; }
    // Every status text shown so far, in order, one entry per change of text.
    std::vector<std::string> status_texts() const;
    std::size_t change_count() const;

    // Runs once, on the thread of the next change, after it is recorded and
    // while the transfer still holds its lock.
    std::function<void()> on_next_change;

private:
    void record(const DisplayState& state);

    mutable std::mutex mutex_;
    std::vector<DisplayState> states_;
};

}  // namespace filesend
