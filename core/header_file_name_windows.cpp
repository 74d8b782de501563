#include <windows.h>

#include <algorithm>
#include <string>

#include "core/header_file_name.h"
#include "core/wide_text.h"

namespace filesend {
namespace {

// Where the name starts: after the last '\' or ':' that is a character of its
// own, not the trail byte of a double-byte character.
std::size_t name_start(std::string_view ansi) {
    const UINT code_page = GetACP();
    std::size_t start = 0;
    std::size_t i = 0;
    while (i < ansi.size()) {
        const auto byte = static_cast<BYTE>(ansi[i]);
        if (IsDBCSLeadByteEx(code_page, byte) && i + 1 < ansi.size()) {
            i += 2;
            continue;
        }
        ++i;
        if (byte == '\\' || byte == ':') start = i;
    }
    return start;
}

}  // namespace

std::string header_file_name(std::string_view file_name_text) {
    const std::string ansi = narrow_from_wide(wide_from_utf8(file_name_text), CP_ACP);
    std::string name = ansi.substr(name_start(ansi));
    std::replace(name.begin(), name.end(), '\r', '_');
    std::replace(name.begin(), name.end(), '\n', '_');
    return name;
}

}  // namespace filesend
