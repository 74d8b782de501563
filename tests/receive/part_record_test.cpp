// The record beside a part: what each text reads as, what each record is
// written as, and that no text a user or another program leaves there is
// taken for more than it says.
#include "receive/part_record.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace filesend {
namespace {

TEST(PartRecordTest, ReadsTheSizeAloneAndEveryField) {
    struct Case {
        const char* what;
        std::string text;
        std::optional<PartRecord> read;
    };
    // The line feed and the percent sign in offered_name appear in the text below as %0A and %25,
    // while the space and brackets of final_name stand there unescaped.
    const PartRecord whole{.size = 300000,
                           .changed_on_sender = true,
                           .sender = "127.0.0.1:9925",
                           .offered_name = "a\nb%.bin",
                           .final_name = "a (1).bin"};
    // The refusals keep one spelling for each record: fields have a fixed order, each at most
    // once, and only bytes that need an escape may have one, so %41 for a plain A is refused.
    // 9223372036854775808 is one more than a signed 64-bit size can hold.
    const Case cases[] = {
        {"the size alone", "300000\n", PartRecord{.size = 300000}},
        {"the size with no line end", "0", PartRecord{.size = 0}},
        {"every field",
         "300000\nended changed\nsender 127.0.0.1:9925\noffered a%0Ab%25.bin\nfinal a (1).bin\n",
         whole},
        {"some fields", "5\nfinal x.bin\n", PartRecord{.size = 5, .final_name = "x.bin"}},
        {"empty", "", std::nullopt},
        {"a negative size", "-5\n", std::nullopt},
        {"a size past 64 bits", "9223372036854775808\n", std::nullopt},
        {"two line ends", "5\n\n", std::nullopt},
        {"fields out of order", "5\nfinal x.bin\nsender h:1\n", std::nullopt},
        {"a field twice", "5\nfinal x.bin\nfinal y.bin\n", std::nullopt},
        {"an unknown field", "5\nowner me\n", std::nullopt},
        {"another ending", "5\nended well\n", std::nullopt},
        {"a field with no value", "5\nfinal \n", std::nullopt},
        {"a raw control byte", std::string("5\nfinal a\tb\n"), std::nullopt},
        {"an escape of a plain byte", "5\nfinal %41\n", std::nullopt},
        {"a cut escape", "5\nfinal a%0\n", std::nullopt},
        {"fields with the last line unended", "5\nfinal x.bin", std::nullopt},
        {"longer than a record", "5\nfinal " + std::string(kPartRecordRoom, 'x') + "\n",
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(parse_part_record(c.text), c.read);
    }
}

TEST(PartRecordTest, EveryRecordWrittenReadsBack) {
    // These cover the smallest and the largest size, and a name mixing a percent sign, control
    // bytes and a line feed with UTF-8 text, which must survive escaping and parsing unchanged.
    const PartRecord records[] = {
        {.size = 0},
        {.size = 9223372036854775807, .changed_on_sender = true},
        {.size = 1, .sender = "h:1", .offered_name = "%\x01\x7f\n\xe6\x96\x87", .final_name = "x"},
    };
    for (const PartRecord& record : records) {
        SCOPED_TRACE(record.size);
        const std::string text = part_record_text(record);
        // The final line feed matters once there are fields: the parser takes a bare size without
        // it but refuses a last field left unended.
        EXPECT_TRUE(text.ends_with('\n'));
        EXPECT_EQ(parse_part_record(text), record) << text;
    }
    // The size alone is written as earlier receives wrote it.
    EXPECT_EQ(part_record_text({.size = 42}), "42\n");
}

// A name too long for the room is left out; the size and the ending stay.
TEST(PartRecordTest, ANameTooLongForTheRoomIsLeftOut) {
    // Each line feed is written as three bytes, so a third of the room in line feeds fills nearly
    // all of it. A room of 100 would give 33 of them and 99 bytes, and the size line and the
    // field's own word then push the record over.
    const PartRecord record{.size = 7,
                            .changed_on_sender = true,
                            .sender = "h:1",
                            .offered_name = std::string(kPartRecordRoom / 3, '\n'),
                            .final_name = "x"};
    const std::optional<PartRecord> read = parse_part_record(part_record_text(record));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->size, 7);
    EXPECT_TRUE(read->changed_on_sender);
    EXPECT_EQ(read->sender, "h:1");
    // A field left out reads back as an empty string. The final name, written after it, is still
    // there, so dropping one field doesn't cut off those that follow.
    EXPECT_EQ(read->offered_name, "");
    EXPECT_EQ(read->final_name, "x");
}

}  // namespace
}  // namespace filesend
