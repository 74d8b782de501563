/*
 * Converts a name from GB18030 or Big5 to UTF-8 by way of UTF-16, and gives nothing when the bytes
 * are not valid in that code page.
 */
#include <windows.h>

#include "client/name_encoding.h"
#include "core/wide_text.h"

namespace filesend {
namespace {

// The Windows code pages: 54936 is GB18030, 950 Big5.
UINT code_page_of(NameEncoding encoding) { return encoding == NameEncoding::big5 ? 950 : 54936; }

}  // namespace

std::optional<std::string> utf8_from_name_encoding(std::string_view bytes, NameEncoding encoding) {
    // MultiByteToWideChar fails on a size of 0, which would make an empty name look invalid.
    if (bytes.empty()) return std::string();
    const UINT code_page = code_page_of(encoding);
    const int size = static_cast<int>(bytes.size());
    // Without MB_ERR_INVALID_CHARS an invalid byte would become U+FFFD.
    const int length =
        ::MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
    // The first call only measures, in UTF-16 units without a terminator; 0 means it failed.
    if (length <= 0) return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    if (::MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, bytes.data(), size, wide.data(),
                              length) != length) {
        return std::nullopt;
    }
    return narrow_from_wide(wide, CP_UTF8);
}

}  // namespace filesend
