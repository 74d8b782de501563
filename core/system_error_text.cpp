#include "core/system_error_text.h"

#include <cstring>

namespace filesend {
namespace {

bool is_trimmed_tail(char c) {
    const auto byte = static_cast<unsigned char>(c);
    return byte <= 0x20 || byte == 0x7F || c == '.';
}

}  // namespace

std::string system_error_text(int errnum) {
    // strerror_r has two incompatible signatures; strerror with a local copy
    // is enough here since no caller keeps the pointer.
    std::string text = std::strerror(errnum);
    while (!text.empty() && is_trimmed_tail(text.back())) text.pop_back();
    return text;
}

}  // namespace filesend
