/*
 * Cuts a path down to its last component and tells why a name cannot be used, an empty reason
 * meaning that it can.
 */
#include "client/received_name.h"

#include <algorithm>

namespace filesend {

// Both slashes separate, so "a\b/c.txt" gives "c.txt" and "a/" gives an empty name.
std::string_view last_component(std::string_view name) {
    const std::size_t separator = name.find_last_of("/\\");
    return separator == std::string_view::npos ? name : name.substr(separator + 1);
}

std::string unusable_name_reason(std::string_view name) {
    if (name.empty()) return "it is empty";
    if (name == "." || name == "..") return "it names a folder";
    if (name.find_first_of("/\\") != std::string_view::npos) return "it holds a path separator";
    const bool has_control = std::any_of(name.begin(), name.end(), [](char c) {
        // Where char is signed, bytes from 0x80 up would be negative and pass for controls.
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
    if (has_control) return "it holds a control character";
    return {};
}

}  // namespace filesend
