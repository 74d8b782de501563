// The record beside a ".part" file, read when a receive finds a part: the
// input is the record's text, which lies in the user's folder. Whatever it
// reads as is a record a receive could have written: written again, it
// reads back the same, and it never holds a line end inside a field.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "receive/part_record.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace filesend;
    using fuzz::require;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::optional<PartRecord> record = parse_part_record(text);
    if (record) {
        require(record->size >= 0, "a recorded size is never negative");
        require(text.size() <= kPartRecordRoom, "a record fits its room");
        const std::string written = part_record_text(*record);
        require(written.size() <= kPartRecordRoom, "a written record fits its room");
        require(parse_part_record(written) == record, "a written record reads back");
        require(text.substr(0, text.find('\n')).find_first_not_of("0123456789") ==
                    std::string_view::npos,
                "a record starts with the size's digits");
    }
    return 0;
}
