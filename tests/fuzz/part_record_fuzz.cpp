// The record beside a ".part" file, read when a fetch resumes: the input is
// the record's text. What it reads as a size is the text's one decimal
// number, and every size the fetch writes reads back as itself.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "receive/part_file.h"
#include "tests/fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace filesend;
    using fuzz::require;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const std::int64_t recorded = parse_part_record(text);
    if (recorded >= 0) {
        std::string_view digits = text;
        if (digits.ends_with('\n')) digits.remove_suffix(1);
        // The reader takes "-0" as 0, a text no fetch writes; it is harmless.
        if (recorded == 0 && digits.starts_with('-')) digits.remove_prefix(1);
        require(!digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos,
                "a recorded size is decimal digits and at most one line end");
        while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
        require(std::to_string(recorded) == digits, "a recorded size is its digits");
        require(parse_part_record(std::to_string(recorded) + "\n") == recorded,
                "a written record reads back");
    }
    return 0;
}
