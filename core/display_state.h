#pragma once
// What a front end shows of the transfer: the status text, the progress and
// whether a file is armed. It is one value, copied out whole, so that a front
// end never shows half of a change. The transfer keeps it typed
// (TransferState); the text is made when a front end reads it.

#include <cstdint>
#include <string>

namespace filesend {

// What the status text says, so that a front end can tell a chunk's position
// from the rest without reading the text.
enum class StatusKind { none, preparing, position, cancelled, complete, file_changed };

// The transfer's state as it keeps it: what the status says, not its text.
struct TransferState {
    StatusKind status_kind = StatusKind::none;
    // For StatusKind::position: the last chunk's command word and the size
    // of the file served when it went out.
    std::string position_word;
    std::int64_t position_size = 0;
    // The bar holds 32 bits; files of 2 GiB and more are shown scaled down.
    std::int32_t progress_max = 100;
    std::int32_t progress_position = 0;  // within 0..progress_max
    bool armed = false;                  // a file is being served
    // Grows by one with every change, so a front end can tell whether it has
    // seen the latest.
    std::uint64_t change_count = 0;
    // While an END waits for other receivers of the offer: how many of them
    // were still receiving when last looked at; 0 while no END waits.
    std::int32_t still_receiving = 0;
};

struct DisplayState {
    std::string status_text;  // UTF-8; empty before the first status change
    StatusKind status_kind = StatusKind::none;
    // The bar holds 32 bits; files of 2 GiB and more are shown scaled down.
    std::int32_t progress_max = 100;
    std::int32_t progress_position = 0;  // within 0..progress_max
    bool armed = false;                  // a file is being served
    // Grows by one with every change, so a front end can tell whether it has
    // seen the latest.
    std::uint64_t change_count = 0;
    // While an END waits for other receivers of the offer: how many of them
    // were still receiving when last looked at; 0 while no END waits.
    std::int32_t still_receiving = 0;
};

}  // namespace filesend
