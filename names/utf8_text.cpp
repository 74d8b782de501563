/*
 * Decodes UTF-8 strictly and builds the character tests, counts and cuts on that one decoder. The
 * counting and cutting loops step by the decoded length, or by one byte where nothing valid
 * starts, so they always advance and agree on where characters begin. decode_utf8 reads its first
 * byte unchecked, so each caller here first makes sure that the view is not empty.
 */
#include "names/utf8_text.h"

namespace filesend {
namespace {

bool is_continuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

constexpr std::string_view kEllipsis = "\xE2\x80\xA6";  // U+2026

// The length in bytes of the character that starts `text`, one for a byte
// that starts none.
std::size_t character_length(std::string_view text) {
    const std::size_t length = decode_utf8(text).length;
    return length > 0 ? length : 1;
}

std::size_t character_count(std::string_view text) {
    std::size_t count = 0;
    for (; !text.empty(); ++count) text.remove_prefix(character_length(text));
    return count;
}

// The bytes of the first `count` characters.
std::size_t bytes_of_characters(std::string_view text, std::size_t count) {
    std::size_t bytes = 0;
    // Stops at the end of the text when it has fewer than `count` characters.
    for (; count > 0 && bytes < text.size(); --count) {
        bytes += character_length(text.substr(bytes));
    }
    return bytes;
}

bool ends_word(char c) { return c == ' ' || c == '\n'; }

}  // namespace

Utf8Char decode_utf8(std::string_view bytes) {
    const auto lead = static_cast<unsigned char>(bytes[0]);
    if (lead < 0x80) return {1, lead};
    std::size_t length = 0;
    char32_t code_point = 0;
    char32_t smallest = 0;
    // 0xC0 and 0xC1 could only start overlong forms, and bytes above 0xF4 only values past
    // U+10FFFF, so neither is accepted as a lead.
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, code_point = lead & 0x1F, smallest = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, code_point = lead & 0x0F, smallest = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, code_point = lead & 0x07, smallest = 0x10000;
    } else {
        return {};
    }
    if (bytes.size() < length) return {};
    for (std::size_t i = 1; i < length; ++i) {
        const auto byte = static_cast<unsigned char>(bytes[i]);
        if (!is_continuation(byte)) return {};
        // Each continuation byte adds six bits: E2 80 A6 goes from 0x2 to 0x80 to 0x2026.
        code_point = (code_point << 6) | (byte & 0x3F);
    }
    const bool surrogate = code_point >= 0xD800 && code_point <= 0xDFFF;
    // The lead byte alone does not rule out overlong forms: E0 80 80 decodes to 0, below the 0x800
    // that three bytes must reach.
    if (code_point < smallest || surrogate || code_point > 0x10FFFF) return {};
    return {length, code_point};
}

bool is_utf8(std::string_view bytes) {
    while (!bytes.empty()) {
        const Utf8Char c = decode_utf8(bytes);
        if (c.length == 0) return false;
        bytes.remove_prefix(c.length);
    }
    return true;
}

bool is_control(char32_t code_point) {
    return code_point < 0x20 || (code_point >= 0x7F && code_point <= 0x9F);
}

bool is_direction_control(char32_t code_point) {
    return code_point == 0x061C || code_point == 0x200E || code_point == 0x200F ||
           (code_point >= 0x202A && code_point <= 0x202E) ||
           (code_point >= 0x2066 && code_point <= 0x2069);
}

bool changes_layout(char32_t code_point) {
    return is_direction_control(code_point) || code_point == 0x2028 || code_point == 0x2029;
}

std::size_t utf16_length(std::string_view text) {
    std::size_t units = 0;
    while (!text.empty()) {
        const Utf8Char c = decode_utf8(text);
        // A failed decode leaves code_point at 0, so an invalid byte counts as one unit.
        units += c.code_point > 0xFFFF ? 2 : 1;
        text.remove_prefix(c.length > 0 ? c.length : 1);
    }
    return units;
}

std::string cut_in_middle(std::string_view text, std::size_t kept) {
    const std::size_t count = character_count(text);
    if (count <= kept) return std::string(text);
    // One place goes to the ellipsis. With 10 characters and kept 6, around is 5, head 3 and tail
    // 2. With kept 0 or 1 only the ellipsis remains.
    const std::size_t around = kept > 1 ? kept - 1 : 0;
    const std::size_t head = around - around / 2;
    const std::size_t tail = around / 2;
    const std::size_t head_bytes = bytes_of_characters(text, head);
    // Counted from the front, so the tail starts on the same boundaries that character_count
    // found; with tail 0 this is the end of the text.
    const std::size_t tail_start = bytes_of_characters(text, count - tail);
    return std::string(text.substr(0, head_bytes)) + std::string(kEllipsis) +
           std::string(text.substr(tail_start));
}

std::string cut_long_words(std::string_view text, std::size_t longest) {
    std::string result;
    result.reserve(text.size());
    while (!text.empty()) {
        // Comparing bytes is enough, as no byte of a multi-byte character equals a blank or a line
        // end. The word is empty when the text starts with blanks.
        std::size_t word = 0;
        while (word < text.size() && !ends_word(text[word])) ++word;
        result += cut_in_middle(text.substr(0, word), longest);
        std::size_t blanks = word;
        while (blanks < text.size() && ends_word(text[blanks])) ++blanks;
        // Blanks and line ends are copied unchanged, so the layout between words survives.
        result.append(text.substr(word, blanks - word));
        text.remove_prefix(blanks);
    }
    return result;
}

}  // namespace filesend
