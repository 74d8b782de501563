/*
 * Ends an error message with a period, depending on its last byte.
 */
#include "tools/serve/error_text.h"

namespace filesend {

std::string error_box_text(std::string_view message) {
    std::string text(message);
    // The cast keeps bytes above 0x7F from comparing as negative where char is signed.
    if (!text.empty() && static_cast<unsigned char>(text.back()) > 0x2E) text += '.';
    return text;
}

}  // namespace filesend
