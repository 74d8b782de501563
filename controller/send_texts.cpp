/*
 * Composes the two texts the send window words itself: the receiver counts and the status line.
 * Both are built afresh from their arguments and keep no state.
 */
#include "controller/send_texts.h"

#include "texts/catalog.h"

namespace filesend {

std::string receivers_text(std::size_t receivers, std::int32_t still_receiving,
                           std::uint64_t refused) {
    std::string text;
    // The still-receiving count replaces the number of receivers, never joins it.
    if (still_receiving > 0) {
        text =
            translated("{count} ↓ still receiving", {{"count", std::to_string(still_receiving)}});
    } else if (receivers != 0) {
        text = std::to_string(receivers) + " ↓";
    }
    if (refused == 0) return text;
    // The two blanks only separate two parts: refusals alone start the text, while 2 receivers and
    // 1 refusal give "2 ↓", two blanks, then the refusal.
    if (!text.empty()) text += "  ";
    // A count, however many knock.
    return text + translated(refused == 1 ? "refused {count} receiver not on the allow list"
                                          : "refused {count} receivers not on the allow list",
                             {{"count", std::to_string(refused)}});
}

std::string send_status_text(const DisplayState& state) {
    if (state.status_kind == StatusKind::file_changed) {
        return translated("The file changed: press 傳送! to offer the new version...");
    }
    return state.status_text;
}

}  // namespace filesend
