/*
 * Parses both widths with one template: blanks are skipped, one sign is taken off, then the prefix
 * decides between the hexadecimal and the decimal reader. Both yield an unsigned pattern and the
 * sign is applied to it last, so the most negative value is reached without signed overflow. A
 * text that fails at any step gives nullopt, never a partial value.
 */
#include "protocol/integer_text.h"

#include <limits>
#include <string>
#include <type_traits>

namespace filesend {
namespace {

bool is_decimal_digit(char c) { return c >= '0' && c <= '9'; }

int hex_digit_value(char c) {
    if (is_decimal_digit(c)) return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Length of the hexadecimal prefix at the start of text, 0 when there is none.
std::size_t hex_prefix_length(std::string_view text) {
    if (text.empty()) return 0;
    if (text[0] == '$' || text[0] == 'X' || text[0] == 'x') return 1;
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'X' || text[1] == 'x')) return 2;
    return 0;
}

// Shifts in four bits per digit. Leading zeros are not counted, so "$0000000001" fits 32 bits
// while nine significant digits do not; "$FFFFFFFF" sets all 32 bits and ends as -1.
template <typename Int>
std::optional<std::make_unsigned_t<Int>> read_hex_pattern(std::string_view digits) {
    using Unsigned = std::make_unsigned_t<Int>;
    constexpr std::size_t kMaxSignificant = sizeof(Int) * 2;
    if (digits.empty()) return std::nullopt;
    Unsigned pattern = 0;
    std::size_t significant = 0;
    for (char c : digits) {
        const int value = hex_digit_value(c);
        if (value < 0) return std::nullopt;
        if (significant > 0 || value != 0) ++significant;
        if (significant > kMaxSignificant) return std::nullopt;
        pattern = static_cast<Unsigned>(pattern << 4 | static_cast<Unsigned>(value));
    }
    return pattern;
}

// The magnitude of a decimal text, or none when it is no decimal text or the
// magnitude exceeds `limit`.
std::optional<std::uint64_t> read_decimal_magnitude(std::string_view digits, std::uint64_t limit) {
    if (digits.empty()) return std::nullopt;
    std::uint64_t magnitude = 0;
    for (char c : digits) {
        if (!is_decimal_digit(c)) return std::nullopt;
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tested before multiplying, so magnitude never passes limit. With limit 2147483647 and
        // magnitude 214748364, digit 7 compares against 214748364 and passes, digit 8 against
        // 214748363 and fails.
        if (magnitude > (limit - digit) / 10) return std::nullopt;
        magnitude = magnitude * 10 + digit;
    }
    return magnitude;
}

template <typename Int>
std::optional<Int> parse_integer_text(std::string_view text) {
    using Unsigned = std::make_unsigned_t<Int>;
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string_view::npos) return std::nullopt;
    text.remove_prefix(first);

    bool negative = false;
    if (text[0] == '+' || text[0] == '-') {
        negative = text[0] == '-';
        // The text may be empty now; hex_prefix_length then gives 0 and the decimal reader rejects
        // it, so a lone sign is no number.
        text.remove_prefix(1);
    }

    Unsigned pattern = 0;
    if (const std::size_t prefix = hex_prefix_length(text); prefix > 0) {
        const auto hex = read_hex_pattern<Int>(text.substr(prefix));
        if (!hex) return std::nullopt;
        pattern = *hex;
    } else {
        // The negative side reaches one further: "-2147483648" fits 32 bits, "2147483648" does
        // not.
        const std::uint64_t limit =
            static_cast<std::uint64_t>(std::numeric_limits<Int>::max()) + (negative ? 1u : 0u);
        const auto magnitude = read_decimal_magnitude(text, limit);
        if (!magnitude) return std::nullopt;
        pattern = static_cast<Unsigned>(*magnitude);
    }
    // Modular negation: "-80000000" in hex stays the most negative value.
    if (negative) pattern = static_cast<Unsigned>(Unsigned{0} - pattern);
    return static_cast<Int>(pattern);
}

}  // namespace

std::optional<std::int32_t> parse_integer_text32(std::string_view text) {
    return parse_integer_text<std::int32_t>(text);
}

std::optional<std::int64_t> parse_integer_text64(std::string_view text) {
    return parse_integer_text<std::int64_t>(text);
}

}  // namespace filesend
