/*
 * Trims the system's text from its end and only then tests for empty, so a text of nothing but
 * periods also becomes the numbered fallback.
 */
#include "base/system_error_text.h"

namespace filesend {
namespace {

bool is_trimmed_tail(char c) {
    // Unsigned, so that UTF-8 bytes above 0x7F, negative where char is signed, do not pass for
    // control characters.
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == 0x7F || c == '.';
}

}  // namespace

std::string system_error_text(int errnum) {
    std::string text = system_error_description(errnum);
    while (!text.empty() && is_trimmed_tail(text.back())) text.pop_back();
    if (text.empty()) return "Unknown error " + std::to_string(errnum);
    return text;
}

}  // namespace filesend
