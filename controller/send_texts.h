#pragma once
// The send window's own texts in the user's language: its status bar's
// receiver counts and the status of a served file that changed. Every other
// status text is the transfer's own, the same in every language.

#include <cstddef>
#include <cstdint>
#include <string>

#include "core/display_state.h"

namespace filesend {

// Receivers served now ("2 ↓"; while a receiver's END waits for the others,
// how many still receive, so that the user sees why the file stays armed
// after "传输完成..."), then those refused so far; empty while there are none.
std::string receivers_text(std::size_t receivers, std::int32_t still_receiving,
                           std::uint64_t refused);

// The status bar's text for the state.
std::string send_status_text(const DisplayState& state);

}  // namespace filesend
