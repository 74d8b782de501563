/*
 * Closes an error message with a full stop.
 */
#include "controller/error_box_text.h"

namespace filesend {

std::string error_box_text(std::string message) {
    constexpr unsigned char kLastSignLeftAlone = 0x2E;
    // Without the cast, bytes from 0x80 up would be negative where char is signed and miss the
    // comparison.
    if (!message.empty() && static_cast<unsigned char>(message.back()) > kLastSignLeftAlone) {
        message += '.';
    }
    return message;
}

}  // namespace filesend
