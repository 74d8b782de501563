#include "core/header_file_name_ansi.h"

#include <algorithm>

namespace filesend {
namespace {

// Where the name starts: after the last '\' or ':' that is a character of its
// own, not the trail byte of a double-byte character.
std::size_t name_start(std::string_view ansi, const LeadBytePredicate& is_lead_byte) {
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < ansi.size()) {
        const auto byte = static_cast<unsigned char>(ansi[i]);
        if (is_lead_byte(byte) && i + 1 < ansi.size()) {
            i += 2;
            continue;
        }
        ++i;
        if (byte == '\\' || byte == ':') start = i;
    }
    return start;
}

}  // namespace

std::string header_file_name_from_ansi(std::string_view ansi,
                                       const LeadBytePredicate& is_lead_byte) {
    std::string name(ansi.substr(name_start(ansi, is_lead_byte)));
    std::replace(name.begin(), name.end(), '\r', '_');
    std::replace(name.begin(), name.end(), '\n', '_');
    return name;
}

}  // namespace filesend
