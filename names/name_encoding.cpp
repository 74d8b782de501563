/*
 * Converts between an encoding and its text forms; names match exactly, so the label "Big5" is not
 * itself accepted as a name.
 */
#include "names/name_encoding.h"

namespace filesend {

const char* name_encoding_label(NameEncoding encoding) {
    return encoding == NameEncoding::big5 ? "Big5" : "GB18030";
}

std::optional<NameEncoding> name_encoding_named(std::string_view name) {
    if (name == "gb18030") return NameEncoding::gb18030;
    if (name == "big5") return NameEncoding::big5;
    return std::nullopt;
}

}  // namespace filesend
