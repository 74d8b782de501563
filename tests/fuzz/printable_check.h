#pragma once
// Text shown to the user from a peer's bytes must be printable: no byte of
// a C0 control or DEL, no C1 control written as UTF-8, valid UTF-8 with no
// character that changes the layout.

#include <string_view>

#include "names/utf8_text.h"
#include "tests/fuzz/fuzz_check.h"

namespace filesend::fuzz {

inline void require_printable(std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        require(byte >= 0x20 && byte != 0x7F, "no C0 control or DEL is shown");
        const bool c1 =
            byte == 0xC2 && i + 1 < text.size() && static_cast<unsigned char>(text[i + 1]) <= 0x9F;
        require(!c1, "no C1 control is shown");
    }
    while (!text.empty()) {
        const Utf8Char c = decode_utf8(text);
        require(c.length > 0, "shown text is valid UTF-8");
        require(!changes_layout(c.code_point), "no layout character is shown");
        text.remove_prefix(c.length);
    }
}

}  // namespace filesend::fuzz
