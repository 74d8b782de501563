// The header's name on Windows: the file-name text in the ANSI code page,
// after the last '\' or ':' that is a character of its own.
#include <gtest/gtest.h>
#include <windows.h>

#include <string>

#include "core/header_file_name.h"

namespace filesend {
namespace {

struct Case {
    std::string text;  // UTF-8, as the file-name text is held
    std::string name;  // the bytes the header carries
};

void expect_names(const Case* begin, const Case* end) {
    for (const Case* c = begin; c != end; ++c) {
        SCOPED_TRACE(c->text);
        EXPECT_EQ(header_file_name(c->text), c->name);
    }
}

// Rows that hold in every ANSI code page.
TEST(HeaderFileNameWindows, IsTheNameAfterTheLastBackslashOrColon) {
    const Case cases[] = {
        {"a.bin", "a.bin"},
        {"C:\\pub\\a.bin", "a.bin"},
        {"C:a.bin", "a.bin"},
        {"\\\\host\\share\\a.bin", "a.bin"},
        {"pub\\x:y.bin", "y.bin"},
        {"C:/pub/a.bin", "/pub/a.bin"},  // '/' is no separator of this rule
        {"C:\\pub\\", ""},
        {"", ""},
        {"C:\\pub\\line\rbreak\n.bin", "line_break_.bin"},
    };
    expect_names(std::begin(cases), std::end(cases));
}

// In code page 936 (GBK) a backslash byte can be the second byte of a
// character: "昞" is 0x95 0x5C, "盶" 0xB1 0x5C. Under Wine, ctest runs this
// with LC_ALL=zh_CN.UTF-8, which makes 936 the ANSI code page.
TEST(HeaderFileNameWindows, TrailByteBackslashInCodePage936IsNoSeparator) {
    if (GetACP() != 936) GTEST_SKIP() << "needs the ANSI code page 936, this one is " << GetACP();
    const Case cases[] = {
        {"C:\\pub\\昞.bin", "\x95\x5c.bin"},
        {"C:\\pub\\表昞盶", "\xb1\xed\x95\x5c\xb1\x5c"},
        {"C:\\pub\\盶\\十.bin", "\xca\xae.bin"},
        {"昞:a\\盶", "\xb1\x5c"},
        {"C:\\文件\r\n昞", "\xce\xc4\xbc\xfe__\x95\x5c"},
        // Thai has no place in 936: the system's default character.
        {"C:\\pub\\กข.bin", "??.bin"},
        {"C:\\pub\\表ก昞", "\xb1\xed?\x95\x5c"},
    };
    expect_names(std::begin(cases), std::end(cases));
}

}  // namespace
}  // namespace filesend
