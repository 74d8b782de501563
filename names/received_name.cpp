/*
 * Turns raw name bytes into text, takes the part after any folders and tells whether that can name
 * a file. The functions share no state and leave the order to the caller. Conversion has to come
 * first: the second byte of a GB18030 or Big5 character can equal '\', and the separator search
 * looks at single bytes.
 */
#include "names/received_name.h"

#include "names/utf8_text.h"

namespace filesend {
namespace {

// A control character as UTF-8, or a byte of the C1 range on its own, which
// an 8-bit terminal takes as that control.
bool has_control(std::string_view name) {
    while (!name.empty()) {
        const Utf8Char c = decode_utf8(name);
        if (c.length == 0) {
            const auto byte = static_cast<unsigned char>(name[0]);
            if (byte >= 0x80 && byte <= 0x9F) return true;
            name.remove_prefix(1);
            continue;
        }
        if (is_control(c.code_point)) return true;
        name.remove_prefix(c.length);
    }
    return false;
}

}  // namespace

std::optional<std::string> received_name_text(std::string_view name, NameEncoding encoding) {
    // UTF-8 is tried first, so legacy bytes that happen to form valid UTF-8 are never converted.
    if (is_utf8(name)) return std::string(name);
    return utf8_from_name_encoding(name, encoding);
}

std::string_view last_component(std::string_view name) {
    const std::size_t separator = name.find_last_of("/\\");
    // A name that ends in a separator, such as "a/", gives an empty view, which
    // unusable_name_reason reports as empty.
    return separator == std::string_view::npos ? name : name.substr(separator + 1);
}

std::string unusable_name_reason(std::string_view name) {
    if (name.empty()) return "is empty";
    if (name == "." || name == "..") return "names a folder";
    if (name.find_first_of("/\\") != std::string_view::npos) return "holds a path separator";
    if (has_control(name)) return "holds a control character";
    return {};
}

std::string without_direction_controls(std::string_view name) {
    std::string result;
    result.reserve(name.size());
    while (!name.empty()) {
        const Utf8Char c = decode_utf8(name);
        const std::size_t length = c.length > 0 ? c.length : 1;
        if (c.length > 0 && is_direction_control(c.code_point)) {
            result += '_';
        } else {
            // Bytes that are not valid UTF-8 pass through unchanged.
            result.append(name.substr(0, length));
        }
        name.remove_prefix(length);
    }
    return result;
}

}  // namespace filesend
