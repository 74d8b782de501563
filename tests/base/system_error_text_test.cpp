#include "base/system_error_text.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace filesend {
namespace {

// The number of continuation bytes a UTF-8 lead byte announces; -1 for a
// byte that cannot start a character.
int continuation_count(unsigned char lead) {
    if (lead < 0x80) return 0;
    if (lead >= 0xC2 && lead <= 0xDF) return 1;
    if (lead >= 0xE0 && lead <= 0xEF) return 2;
    if (lead >= 0xF0 && lead <= 0xF4) return 3;
    return -1;
}

// Whether the bytes are well-formed UTF-8 (no overlong forms, no surrogates).
bool is_utf8(std::string_view text) {
    static constexpr char32_t kSmallest[] = {0, 0x80, 0x800, 0x10000};
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        const int extra = continuation_count(lead);
        if (extra < 0 || text.size() - i <= static_cast<std::size_t>(extra)) return false;
        char32_t code = lead & (0x7F >> extra);
        for (int k = 1; k <= extra; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) return false;
            code = (code << 6) | (next & 0x3F);
        }
        if (code < kSmallest[extra] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += static_cast<std::size_t>(extra) + 1;
    }
    return true;
}

bool ends_in_trimmed_byte(const std::string& text) {
    const auto last = static_cast<unsigned char>(text.back());
    return last <= 0x20 || last == 0x7F || last == '.';
}

// The system's texts end in a period and a line break on Windows; none may
// reach a message, and every text must be UTF-8 whatever the language.
TEST(SystemErrorText, EveryTextIsUtf8WithNoTrailingBlankControlOrPeriod) {
    for (int errnum = 1; errnum <= 200; ++errnum) {
        SCOPED_TRACE("error number " + std::to_string(errnum));
        const std::string text = system_error_text(errnum);
        ASSERT_FALSE(text.empty());
        EXPECT_FALSE(ends_in_trimmed_byte(text)) << text;
        EXPECT_TRUE(is_utf8(text)) << text;
    }
}

TEST(SystemErrorText, NumberWithoutSystemTextIsNamed) {
    EXPECT_EQ(system_error_text(123456), "Unknown error 123456");
}

TEST(SystemErrorText, Utf8CheckOfTheseTestsRejectsOtherEncodings) {
    EXPECT_TRUE(is_utf8("\xE6\x89\xBE\xE4\xB8\x8D\xE5\x88\xB0"));  // UTF-8 of three CJK characters
    EXPECT_FALSE(is_utf8("\xD5\xD2\xB2\xBB\xB5\xBD"));             // the same in GBK
    EXPECT_FALSE(is_utf8("\xE6\x89"));                             // cut short
    EXPECT_FALSE(is_utf8("\xC0\xAF"));                             // overlong
}

}  // namespace
}  // namespace filesend
