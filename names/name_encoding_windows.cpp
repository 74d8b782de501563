#include <windows.h>

#include "base/wide_text.h"
#include "names/name_encoding.h"

namespace filesend {
namespace {

// The Windows code pages: 950 is Big5, 54936 GB18030. Where the system has
// no 54936 (Wine), 936 reads the one- and two-byte part of GB18030, which is
// all a sender in code page 936 writes.
UINT code_page_of(NameEncoding encoding) {
    if (encoding == NameEncoding::big5) return 950;
    return ::IsValidCodePage(54936) != 0 ? 54936 : 936;
}

}  // namespace

std::optional<std::string> utf8_from_name_encoding(std::string_view bytes, NameEncoding encoding) {
    if (bytes.empty()) return std::string();
    const UINT code_page = code_page_of(encoding);
    const int size = static_cast<int>(bytes.size());
    // Without MB_ERR_INVALID_CHARS an invalid byte would become U+FFFD.
    const int length =
        ::MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, bytes.data(), size, nullptr, 0);
    if (length <= 0) return std::nullopt;
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    if (::MultiByteToWideChar(code_page, MB_ERR_INVALID_CHARS, bytes.data(), size, wide.data(),
                              length) != length) {
        return std::nullopt;
    }
    return narrow_from_wide(wide, CP_UTF8);
}

}  // namespace filesend
