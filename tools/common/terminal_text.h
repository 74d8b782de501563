#pragma once
// Text made fit for one line of a terminal: what it would take up in
// columns, cut on character boundaries, with nothing that moves the cursor.

#include <string>
#include <string_view>

namespace filesend {

// The columns a character takes: 2 for the wide East Asian ranges (CJK,
// Hangul, full-width forms, most emoji), 0 for combining marks, 1 otherwise.
int character_columns(char32_t character);

// The UTF-8 text in at most `columns` columns: cut before the first
// character that would not fit whole, control characters and bytes that are
// no UTF-8 shown as '?', so that no text can move the cursor or leave half
// a character behind.
std::string fit_to_columns(std::string_view text, int columns);

// The columns the text takes once made fit.
int text_columns(std::string_view text);

}  // namespace filesend
