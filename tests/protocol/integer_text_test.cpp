/*
 * Pins down which texts count as integers and what they give at 32 and 64 bits, in a form that
 * returns an optional and in one that throws NotANumber. One table drives both widths of the
 * optional form, so each text shows where the widths part. The last test covers the upper-casing
 * of command words, which must leave every byte outside a to z alone.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "protocol/checked_integer_text.h"
#include "protocol/command_word.h"

namespace filesend {
namespace {

constexpr std::int32_t kMin32 = std::numeric_limits<std::int32_t>::min();
constexpr std::int64_t kMin64 = std::numeric_limits<std::int64_t>::min();
constexpr std::int64_t kMax64 = std::numeric_limits<std::int64_t>::max();
// Marks a text that has no 32-bit value, whether it is malformed or merely too large for that
// width.
constexpr auto kNo32 = std::nullopt;

// One text with the result expected at each width; an empty optional means the text is refused
// there.
struct IntegerTextCase {
    std::string text;
    std::optional<std::int32_t> as32;
    std::optional<std::int64_t> as64;
};

// Hexadecimal digits fill the width's bit pattern and a minus sign then negates it. "$FFFFFFFF" is
// -1 in 32 bits but 4294967295 in 64, so "-$FFFFFFFF" gives 1 and -4294967295. Leading zeros do
// not count towards the width, while a ninth significant digit, as in "$100000000", is too much
// for 32 bits.
TEST(IntegerText, ReadsBothWidthsExactly) {
    const std::vector<IntegerTextCase> cases = {
        // decimal, with the blanks, sign and zeros the reading allows
        {"0", 0, 0},
        {"  100", 100, 100},
        {"+100", 100, 100},
        {"-0", 0, 0},
        {"000000000000000000000012", 12, 12},
        {"2147483647", 2147483647, 2147483647},
        {"2147483648", kNo32, 2147483648},
        {"-2147483648", kMin32, -2147483648LL},
        {"-2147483649", kNo32, -2147483649LL},
        {"9223372036854775807", kNo32, kMax64},
        {"9223372036854775808", kNo32, std::nullopt},
        {"-9223372036854775808", kNo32, kMin64},
        {"-9223372036854775809", kNo32, std::nullopt},
        {"99999999999999999999999", kNo32, std::nullopt},
        // hexadecimal: every prefix, either letter case, a bit pattern of the width
        {"$64", 100, 100},
        {"x64", 100, 100},
        {"X64", 100, 100},
        {"0x64", 100, 100},
        {"0X64", 100, 100},
        {"$aBcD", 0xABCD, 0xABCD},
        {" -$10", -16, -16},
        {"$000000000000000000FF", 255, 255},
        {"$7FFFFFFF", 2147483647, 2147483647},
        {"$80000000", kMin32, 2147483648},
        {"$FFFFFFFF", -1, 4294967295},
        {"-$FFFFFFFF", 1, -4294967295LL},
        {"-$80000000", kMin32, -2147483648LL},
        {"$100000000", kNo32, 4294967296},
        {"$7FFFFFFFFFFFFFFF", kNo32, kMax64},
        {"$8000000000000000", kNo32, kMin64},
        {"$FFFFFFFFFFFFFFFF", kNo32, -1},
        {"$10000000000000000", kNo32, std::nullopt},
        // no integer text
        {"", kNo32, std::nullopt},
        {"   ", kNo32, std::nullopt},
        {"+", kNo32, std::nullopt},
        {"-", kNo32, std::nullopt},
        {"+-5", kNo32, std::nullopt},
        {"- 5", kNo32, std::nullopt},
        {"100 ", kNo32, std::nullopt},
        {"\t100", kNo32, std::nullopt},
        {"100\r", kNo32, std::nullopt},
        {"1e3", kNo32, std::nullopt},
        {"$", kNo32, std::nullopt},
        {"0x", kNo32, std::nullopt},
        {"x", kNo32, std::nullopt},
        {"$G", kNo32, std::nullopt},
        {"0x0x5", kNo32, std::nullopt},
        {"00x5", kNo32, std::nullopt},
        {"$-5", kNo32, std::nullopt},
        {"BEGIN", kNo32, std::nullopt},
        {std::string("5\0", 2), kNo32, std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("text '" + c.text + "'");
        EXPECT_EQ(parse_integer_text32(c.text), c.as32);
        EXPECT_EQ(parse_integer_text64(c.text), c.as64);
    }
}

TEST(IntegerText, ThrowingFormNamesTheText) {
    // An empty text, a malformed one and one just past the 32-bit maximum all give the same
    // message, which quotes the text unchanged, leading blank included.
    for (const std::string text : {"", " 12a", "2147483648"}) {
        try {
            integer_text_to_int32(text);
            ADD_FAILURE() << "no error for '" << text << "'";
        } catch (const NotANumber& error) {
            EXPECT_EQ(std::string(error.what()), "'" + text + "' is not a valid integer value");
        }
    }
    // Seventeen significant-width digits overflow 64 bits. The next line shows that the 64-bit
    // form accepts the value the 32-bit form refused above.
    EXPECT_THROW(integer_text_to_int64("$10000000000000000"), NotANumber);
    EXPECT_EQ(integer_text_to_int64("2147483648"), 2147483648);
    EXPECT_EQ(integer_text_to_int32("-$1"), -1);
}

TEST(CommandWord, UpperCasesOnlyTheLettersAToZ) {
    // The neighbours of both letter ranges and non-ASCII bytes stay as they are.
    EXPECT_EQ(command_word("begin"), "BEGIN");
    // The backquote and the brace sit directly before a and after z in ASCII, so a range check
    // that is off by one would change them.
    EXPECT_EQ(command_word("`az{"), "`AZ{");
    EXPECT_EQ(command_word("@AZ[ 0x1f\r"), "@AZ[ 0X1F\r");
    EXPECT_EQ(command_word("é名"), "é名");
    // The explicit length of 3 keeps the zero byte inside the string; built from the bare literal
    // it would end after the first letter.
    EXPECT_EQ(command_word(std::string("a\0b", 3)), std::string("A\0B", 3));
}

}  // namespace
}  // namespace filesend
