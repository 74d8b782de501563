/*
 * Turns the transfer's state into the text and numbers a front end shows. display_state_of picks
 * the text by status kind: a position is put together from the stored command word and size, and
 * other kinds take their text from status_text_of. Nothing is kept between calls.
 */
#include "core/status_texts.h"

#include <charconv>
#include <iterator>
#include <string>

namespace filesend {
namespace {

// The position text is "当前传输位置%s/大小%d": the command word, then the
// size in decimal, put together by hand instead of through a format string.
constexpr std::string_view kPositionPrefix = "当前传输位置";
constexpr std::string_view kPositionSizeLabel = "/大小";

}  // namespace

std::string_view status_text_of(StatusKind kind) {
    switch (kind) {
        case StatusKind::preparing:
            return kStatusPreparing;
        case StatusKind::cancelled:
            return kStatusCancelled;
        case StatusKind::complete:
            return kStatusCompleted;
        case StatusKind::file_changed:
            return kStatusFileChanged;
        case StatusKind::none:
        case StatusKind::position:
            break;
    }
    return {};
}

void put_position_text(std::string& text, std::string_view command_word, std::int64_t size) {
    // A 64-bit number takes at most 20 characters, sign included, so to_chars cannot run out of
    // room and error needs no check.
    char digits[24];
    const auto [digits_end, error] = std::to_chars(std::begin(digits), std::end(digits), size);
    // The word goes in just as given: "65536" with size 100000 makes "当前传输位置65536/大小100000".
    text.assign(kPositionPrefix)
        .append(command_word)
        .append(kPositionSizeLabel)
        .append(std::begin(digits), digits_end);
}

DisplayState display_state_of(const TransferState& state) {
    DisplayState shown;
    if (state.status_kind == StatusKind::position) {
        put_position_text(shown.status_text, state.position_word, state.position_size);
    } else {
        // For none this is an empty view, which leaves the shown text empty.
        shown.status_text.assign(status_text_of(state.status_kind));
    }
    shown.status_kind = state.status_kind;
    shown.progress_max = state.progress_max;
    shown.progress_position = state.progress_position;
    shown.armed = state.armed;
    shown.still_receiving = state.still_receiving;
    shown.change_count = state.change_count;
    return shown;
}

}  // namespace filesend
