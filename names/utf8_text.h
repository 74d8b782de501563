#pragma once
// Reading bytes from the network as UTF-8 text, one character at a time, to
// tell what a terminal would show from what it would act on.

#include <cstddef>
#include <string>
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

// The bidirectional controls: embeddings, overrides, isolates and marks,
// which reorder how the text around them is shown.
bool is_direction_control(char32_t code_point);

// Characters that change how the text around them is shown (direction
// controls, line and paragraph separators).
bool changes_layout(char32_t code_point);

// The length of the text in UTF-16 units, as Windows counts a name: two for
// a character past U+FFFF, one for any other and for a byte that starts no
// character (it is read as U+FFFD).
std::size_t utf16_length(std::string_view text);

// The text kept to `kept` characters, an ellipsis among them in place of its
// middle, more of its start kept than of its end; a byte that starts no
// character counts as one, and no character is ever split.
std::string cut_in_middle(std::string_view text, std::size_t kept);

// The text with every word (a run without a blank or a line end) longer than
// `longest` characters cut in its middle to that length: a box that wraps
// its text at blanks then stays within `longest` characters' width.
std::string cut_long_words(std::string_view text, std::size_t longest);

}  // namespace filesend
