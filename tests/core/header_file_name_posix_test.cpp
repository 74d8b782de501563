// The header's name on POSIX: the path's own bytes after the last '/' or '\'.
#include <gtest/gtest.h>

#include <string>

#include "core/header_file_name.h"

namespace filesend {
namespace {

TEST(HeaderFileNamePosix, IsTheBytesAfterTheLastSeparator) {
    struct Case {
        std::string path;
        std::string name;
    };
    const Case cases[] = {
        {"a.bin", "a.bin"},
        {"/pub/a.bin", "a.bin"},
        {"D:\\pub\\a.bin", "a.bin"},
        {"/pub/x\\y.bin", "y.bin"},
        {"/pub\\x/y.bin", "y.bin"},
        {"C:a.bin", "C:a.bin"},  // a colon is an ordinary byte here
        {"/pub/", ""},
        {"", ""},
        {"/pub/line\rbreak\n.bin", "line_break_.bin"},
        {"/pub/名字 b.bin", "名字 b.bin"},
        // Bytes that are no UTF-8 and no character at all go out as they are.
        {"/pub/\xb1\x5c\xff\x80.bin", "\xff\x80.bin"},
        {std::string("/pub/a\0b", 8), std::string("a\0b", 3)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        EXPECT_EQ(header_file_name(c.path), c.name);
    }
}

}  // namespace
}  // namespace filesend
