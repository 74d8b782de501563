// The header line a client reads: the input is the line without its line
// end. A parsed header is the line's own size and name; every text made of
// the line for the user, a refusal's included, is printable.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "client/fetch_error.h"
#include "client/header_line.h"
#include "names/printable_text.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/printable_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace filesend;
    using fuzz::require;
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    fuzz::require_printable(printable_text(line));
    try {
        const FileHeader header = parse_header_line(line);
        const std::size_t bar = line.find('|');
        require(bar != std::string_view::npos, "a header has a '|'");
        std::string_view digits = line.substr(0, bar);
        require(!digits.empty() && digits.find_first_not_of("0123456789") == std::string_view::npos,
                "a header's size is decimal digits");
        while (digits.size() > 1 && digits.front() == '0') digits.remove_prefix(1);
        require(header.size >= 0 && std::to_string(header.size) == digits,
                "a header's size is its digits");
        require(header.name == line.substr(bar + 1), "a header's name is every byte after '|'");
        fuzz::require_printable(printable_text(header.name));
    } catch (const FetchError& error) {
        fuzz::require_printable(error.what());
    }
    return 0;
}
