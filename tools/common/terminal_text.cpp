/*
 * Measures and cuts UTF-8 text for a terminal line. next_character decodes one scalar value at a
 * time, character_columns looks its width up in sorted range tables, and fit adds up the widths
 * and copies characters until the next one would overflow. fit_to_columns and text_columns both
 * run through fit, so a measured width counts the same '?' replacements that the cut text shows.
 */
#include "tools/common/terminal_text.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <iterator>

namespace filesend {
namespace {

struct Range {
    char32_t first;
    char32_t last;
};

// East Asian Wide and Fullwidth blocks, ascending.
constexpr Range kWideRanges[] = {
    {0x1100, 0x115F},   {0x231A, 0x231B},   {0x2329, 0x232A},   {0x23E9, 0x23EC},
    {0x2E80, 0x303E},   {0x3041, 0x33FF},   {0x3400, 0x4DBF},   {0x4E00, 0x9FFF},
    {0xA000, 0xA4CF},   {0xA960, 0xA97F},   {0xAC00, 0xD7A3},   {0xF900, 0xFAFF},
    {0xFE10, 0xFE19},   {0xFE30, 0xFE6F},   {0xFF00, 0xFF60},   {0xFFE0, 0xFFE6},
    {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF}, {0x20000, 0x2FFFD}, {0x30000, 0x3FFFD},
};

// Must stay ascending and without overlap, because in_ranges does a binary search on it.
constexpr Range kCombiningRanges[] = {
    {0x0300, 0x036F}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200B, 0x200F},
    {0x20D0, 0x20FF}, {0xFE00, 0xFE0F}, {0xFE20, 0xFE2F},
};

// Finds the first range that starts after the character; only the one before it can hold the
// character. For 0x3042 that is 0x3041 to 0x33FF.
template <std::size_t N>
bool in_ranges(const Range (&ranges)[N], char32_t character) {
    const auto* after = std::upper_bound(std::begin(ranges), std::end(ranges), character,
                                         [](char32_t c, const Range& r) { return c < r.first; });
    return after != std::begin(ranges) && character <= std::prev(after)->last;
}

constexpr char32_t kInvalid = 0xFFFFFFFF;

// Decodes one character at `at` and moves past it; kInvalid (one byte
// consumed) for anything that is no shortest-form UTF-8 of a scalar value.
char32_t next_character(std::string_view text, std::size_t& at) {
    const auto lead = static_cast<unsigned char>(text[at++]);
    if (lead < 0x80) return lead;
    int more = 0;
    char32_t value = 0;
    // 0xC0 and 0xC1 could only start overlong forms, and 0x80 to 0xBF are continuation bytes, so
    // both end up invalid.
    if (lead >= 0xC2 && lead <= 0xDF) {
        more = 1;
        value = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        more = 2;
        value = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        more = 3;
        value = lead & 0x07;
    } else {
        return kInvalid;
    }
    if (text.size() - at < static_cast<std::size_t>(more)) return kInvalid;
    for (int i = 0; i < more; ++i) {
        const auto next = static_cast<unsigned char>(text[at + static_cast<std::size_t>(i)]);
        if ((next & 0xC0) != 0x80) return kInvalid;
        value = (value << 6) | (next & 0x3F);
    }
    const bool overlong = (more == 2 && value < 0x800) || (more == 3 && value < 0x10000);
    if (overlong || value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return kInvalid;
    // Moves on only now, so that after a bad sequence decoding resumes at the byte right after the
    // lead.
    at += static_cast<std::size_t>(more);
    return value;
}

bool is_control(char32_t character) {
    return character < 0x20 || (character >= 0x7F && character < 0xA0);
}

}  // namespace

int character_columns(char32_t character) {
    if (in_ranges(kCombiningRanges, character)) return 0;
    return in_ranges(kWideRanges, character) ? 2 : 1;
}

namespace {

std::string fit(std::string_view text, int columns, int& used) {
    std::string fitted;
    fitted.reserve(text.size());
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t start = at;
        const char32_t character = next_character(text, at);
        const bool shown_as_is = character != kInvalid && !is_control(character);
        const int width = shown_as_is ? character_columns(character) : 1;
        // Written as a subtraction so that the INT_MAX limit from text_columns leaves no sum to
        // overflow. With one column left a wide character ends the loop, while a zero-width mark
        // still fits on a full line.
        if (used > columns - width) break;
        used += width;
        if (shown_as_is) {
            fitted.append(text.substr(start, at - start));
        } else {
            fitted += '?';
        }
    }
    return fitted;
}

}  // namespace

std::string fit_to_columns(std::string_view text, int columns) {
    int used = 0;
    return fit(text, columns, used);
}

int text_columns(std::string_view text) {
    int used = 0;
    fit(text, INT_MAX, used);
    return used;
}

}  // namespace filesend
