#pragma once
// Reading bytes from the network as UTF-8 text, one character at a time, to
// tell what a terminal would show from what it would act on.

#include <cstddef>
#include <string_view>

namespace filesend {

struct Utf8Char {
    std::size_t length = 0;  // 0: the bytes start with no valid UTF-8 character
    char32_t code_point = 0;
};

// The character at the start of `bytes` (not empty). Overlong forms,
// surrogates and values past U+10FFFF are not valid.
Utf8Char decode_utf8(std::string_view bytes);

// Whether every byte belongs to a valid UTF-8 character.
bool is_utf8(std::string_view bytes);

// C0 controls, DEL and C1 controls: each moves or reprograms a terminal.
bool is_control(char32_t code_point);

// Characters that change how the text around them is shown (direction
// overrides and marks, line and paragraph separators).
bool changes_layout(char32_t code_point);

}  // namespace filesend
