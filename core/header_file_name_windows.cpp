/*
 * Converts the UTF-8 text to the ANSI code page before separators are looked for, because the
 * lead-byte test works on that code page's bytes.
 */
#include <windows.h>

#include <string>

#include "base/wide_text.h"
#include "core/header_file_name.h"
#include "core/header_file_name_ansi.h"

namespace filesend {

std::string header_file_name(std::string_view file_name_text) {
    const std::string ansi = narrow_from_wide(wide_from_utf8(file_name_text), CP_ACP);
    const UINT code_page = GetACP();
    return header_file_name_from_ansi(
        ansi, [code_page](unsigned char byte) { return IsDBCSLeadByteEx(code_page, byte) != 0; });
}

}  // namespace filesend
