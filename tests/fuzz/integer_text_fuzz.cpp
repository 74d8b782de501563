// The integer text of offsets and of the port box: the two widths, the
// throwing forms and the port checks against each other, against the
// standard library's reading of the same digits, and as round trips.
#include <cctype>
#include <cerrno>
#include <charconv>
#include <cinttypes>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "core/errors.h"
#include "protocol/checked_integer_text.h"
#include "protocol/port.h"
#include "tests/fuzz/fuzz_check.h"

namespace filesend {
namespace {

using fuzz::require;

// The width is chosen at compile time by the size of Int. The untaken call is dropped from the
// instantiation, so a 64-bit result is never narrowed into an optional of the 32-bit type.
template <typename Int>
std::optional<Int> parse(std::string_view text) {
    if constexpr (sizeof(Int) == 4) {
        return parse_integer_text32(text);
    } else {
        return parse_integer_text64(text);
    }
}

// The throwing counterpart of parse, with the same choice of width; check_width catches the
// NotANumber it throws and holds it against parse's empty result.
template <typename Int>
Int to_int(std::string_view text) {
    if constexpr (sizeof(Int) == 4) {
        return integer_text_to_int32(text);
    } else {
        return integer_text_to_int64(text);
    }
}

// hex_prefix is the prefix's length, 0 meaning decimal, and digits is a view into the text given
// to split, so that text must outlive the Parts.
struct Parts {
    bool negative = false;
    std::size_t hex_prefix = 0;
    std::string_view digits;
};

// The text split as the rule reads it, written apart from the parser.
std::optional<Parts> split(std::string_view text) {
    while (!text.empty() && text.front() == ' ') text.remove_prefix(1);
    Parts parts;
    // The sign is taken before the prefix: "-$10" splits into a minus and "10", while "$-10" is
    // refused because '-' is no hexadecimal digit.
    if (!text.empty() && (text.front() == '+' || text.front() == '-')) {
        parts.negative = text.front() == '-';
        text.remove_prefix(1);
    }
    if (text.starts_with("0x") || text.starts_with("0X")) {
        parts.hex_prefix = 2;
    } else if (!text.empty() &&
               (text.front() == '$' || text.front() == 'x' || text.front() == 'X')) {
        parts.hex_prefix = 1;
    }
    parts.digits = text.substr(parts.hex_prefix);
    // A sign or prefix alone is no number: "", "-", "$" and "0x" all end here.
    if (parts.digits.empty()) return std::nullopt;
    for (const char c : parts.digits) {
        // isdigit and isxdigit are undefined for negative values other than EOF, which a plain
        // char from 0x80 up can be.
        const auto byte = static_cast<unsigned char>(c);
        if (parts.hex_prefix > 0 ? !std::isxdigit(byte) : !std::isdigit(byte)) return std::nullopt;
    }
    return parts;
}

// The standard library's reading of the digits: decimal by from_chars (with
// its range check), hexadecimal as a bit pattern of the width.
template <typename Int>
std::optional<Int> expected_value(std::string_view text) {
    using Unsigned = std::make_unsigned_t<Int>;
    const std::optional<Parts> parts = split(text);
    if (!parts) return std::nullopt;
    if (parts->hex_prefix == 0) {
        // from_chars accepts '-' but not '+', so a plus is left out. The minus goes in with the
        // digits because -2147483648 fits 32 bits and 2147483648 does not.
        const std::string signed_digits = (parts->negative ? "-" : "") + std::string(parts->digits);
        Int value = 0;
        const char* end = signed_digits.data() + signed_digits.size();
        const auto [stop, ec] = std::from_chars(signed_digits.data(), end, value);
        if (ec != std::errc{} || stop != end) return std::nullopt;
        return value;
    }
    // Leading zeros go first so that the count of digits measures the value: "$00000000FF" fits 32
    // bits as "FF", while "$1FFFFFFFF" keeps nine digits and has no 32-bit value. One zero stays
    // for a text of zeros.
    std::string_view significant = parts->digits;
    while (significant.size() > 1 && significant.front() == '0') significant.remove_prefix(1);
    if (significant.size() > sizeof(Int) * 2) return std::nullopt;
    const std::string hex(significant);
    // strtoull sets errno on overflow but never clears it, so an older error would otherwise break
    // the check below.
    errno = 0;
    auto pattern = static_cast<Unsigned>(std::strtoull(hex.c_str(), nullptr, 16));
    require(errno == 0, "at most 16 hexadecimal digits fit strtoull");
    // Negating in the unsigned type wraps instead of overflowing: in 32 bits "-$1" becomes
    // 0xFFFFFFFF, which is -1, and "-$80000000" stays the lowest value.
    if (parts->negative) pattern = static_cast<Unsigned>(Unsigned{0} - pattern);
    return static_cast<Int>(pattern);
}

// Takes the value the non-throwing parser gave for the text and checks it three ways: against
// expected_value, against the throwing form, and by writing it out and parsing it again.
template <typename Int>
void check_width(std::string_view text, std::optional<Int> value) {
    require(value == expected_value<Int>(text), "the value is the standard library's reading");
    try {
        // An empty optional equals no integer, so this also fails when the throwing form returns a
        // number for a text the parser refused.
        require(to_int<Int>(text) == value, "the throwing form returns the value");
    } catch (const NotANumber& error) {
        require(!value, "the throwing form throws only for no integer text");
        // what() ends at a NUL of the text.
        const std::string message = "'" + std::string(text) + "' is not a valid integer value";
        require(error.what() == message.substr(0, message.find('\0')), "the throwing form's text");
    }
    if (!value) return;
    using Unsigned = std::make_unsigned_t<Int>;
    require(parse<Int>(std::to_string(*value)) == value, "decimal round trip");
    char hex[24];
    // Going through the type's own unsigned width first keeps a negative 32-bit value at eight
    // digits: -1 is written 0xFFFFFFFF, not as sixteen F's, which 32 bits would refuse.
    std::snprintf(hex, sizeof hex, "0x%" PRIX64,
                  static_cast<std::uint64_t>(static_cast<Unsigned>(*value)));
    require(parse<Int>(hex) == value, "hexadecimal round trip");
    // hex + 2 skips the "0x", leaving the bare digits for the '$' form.
    require(parse<Int>("  $" + std::string(hex + 2)) == value, "'$' and blanks round trip");
}

void check_port(std::string_view text, std::optional<std::int32_t> value) {
    // Only a text with no 32-bit value gives the default port. A number such as 70000 comes back
    // unchanged, and checked_port is what refuses it.
    const std::int32_t port = port_from_text(text);
    require(port == value.value_or(kDefaultPort), "the port box falls back to the default port");
    try {
        require(checked_port(port) == port, "a checked port keeps its value");
        require(port >= 1 && port <= 65535, "a checked port is within 1 to 65535");
    } catch (const PortOutOfRange& error) {
        require(port < 1 || port > 65535, "only a port outside 1 to 65535 is refused");
        require(error.what() == "Port " + std::to_string(port) + " is outside 1 to 65535",
                "the refused port's text");
    }
}

}  // namespace
}  // namespace filesend

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace filesend;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<std::int32_t> value32 = parse_integer_text32(text);
    const std::optional<std::int64_t> value64 = parse_integer_text64(text);
    check_width(text, value32);
    check_width(text, value64);
    // The implication runs one way only, since 4294967296 reads in 64 bits but not in 32.
    if (value32) {
        fuzz::require(value64.has_value(), "every 32-bit integer text reads in 64 bits");
        // The values themselves may differ: "$FFFFFFFF" is -1 in 32 bits and 4294967295 in 64, so
        // only the low halves are compared.
        fuzz::require(static_cast<std::int32_t>(static_cast<std::uint32_t>(*value64)) == *value32,
                      "the 32-bit value is the 64-bit one's low half");
    }
    check_port(text, value32);
    return 0;
}
