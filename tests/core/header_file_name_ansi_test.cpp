// The Windows rule for the header's name on bytes already in the ANSI code
// page, with the lead bytes of code page 936 (GBK) given by a table, so that
// it runs on every system.
#include "core/header_file_name_ansi.h"

#include <gtest/gtest.h>

#include <string>

namespace filesend {
namespace {

bool is_gbk_lead_byte(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }
bool no_lead_byte(unsigned char) { return false; }

struct Case {
    std::string ansi;
    std::string name;
};

TEST(HeaderFileNameAnsi, TrailByteBackslashIsNoSeparator) {
    const Case cases[] = {
        {"C:\\pub\\\x95\x5c.bin", "\x95\x5c.bin"},   // "昞.bin"
        {"\x95\x5c:a\\\xb1\x5c", "\xb1\x5c"},        // "昞:a\盶"
        {"\xb1\x5c\\\xca\xae.bin", "\xca\xae.bin"},  // "盶\十.bin"
        {"\xb1\x3a", "\xb1\x3a"},                    // a ':' after a lead byte is its trail
        {"a\\b\x95", "b\x95"},                       // a lead byte at the end stands alone
        {"C:\\\xce\xc4\r\n\x95\x5c", "\xce\xc4__\x95\x5c"},
        {"C:\\pub\\", ""},
        {"", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.ansi);
        EXPECT_EQ(header_file_name_from_ansi(c.ansi, is_gbk_lead_byte), c.name);
    }
}

TEST(HeaderFileNameAnsi, WithoutLeadBytesEveryBackslashSeparates) {
    EXPECT_EQ(header_file_name_from_ansi("C:\\pub\\\x95\x5c.bin", no_lead_byte), ".bin");
}

}  // namespace
}  // namespace filesend
