/*
 * Appends each state to a list under a mutex; the queries copy their answers out under the same
 * mutex.
 */
#include "tests/support/state_recorder.h"

#include <utility>

namespace filesend {

void StateRecorder::record(const DisplayState& state) {
    {
        std::lock_guard lock(mutex_);
        states_.push_back(state);
    }
    // Runs with the mutex released, so the callback may query this recorder; emptied first, so
    // that it may also set the next callback.
    if (on_next_change) std::exchange(on_next_change, nullptr)();
}

DisplayState StateRecorder::last() const {
    std::lock_guard lock(mutex_);
    return states_.empty() ? DisplayState{} : states_.back();
}

std::vector<std::string> StateRecorder::status_texts() const {
    std::lock_guard lock(mutex_);
    std::vector<std::string> texts;
    std::string shown;
    for (const DisplayState& state : states_) {
        // Texts a, a, b, a give a, b, a.
        if (state.status_text != shown) texts.push_back(state.status_text);
        shown = state.status_text;
    }
    return texts;
}

std::size_t StateRecorder::change_count() const {
    std::lock_guard lock(mutex_);
    return states_.size();
}

}  // namespace filesend
