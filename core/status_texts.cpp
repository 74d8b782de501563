#include "core/status_texts.h"

#include <charconv>
#include <iterator>
#include <string>

namespace filesend {
namespace {

// The position text is "当前传输位置%s/大小%d": the command word, then the
// size in decimal. It is set once per chunk, so it is put together by hand
// instead of through a format string, which would cost more than the rest of
// the request.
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
        case StatusKind::none:
        case StatusKind::position:
            break;
    }
    return {};
}

void put_position_text(std::string& text, std::string_view command_word, std::int64_t size) {
    char digits[24];
    const auto [digits_end, error] = std::to_chars(std::begin(digits), std::end(digits), size);
    text.assign(kPositionPrefix)
        .append(command_word)
        .append(kPositionSizeLabel)
        .append(std::begin(digits), digits_end);
}

}  // namespace filesend
