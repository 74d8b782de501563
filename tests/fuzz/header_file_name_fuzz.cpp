// The name a BEGIN header carries. The input is a name in an ANSI code page
// with double-byte characters (936's lead bytes, 0x81 to 0xFE), as the
// Windows rule reads it after its conversion, and a file-name text as the
// POSIX rule reads it. No name can split the header line, and no separator
// of its own is left in a name.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "core/header_file_name.h"
#include "core/header_file_name_ansi.h"
#include "tests/fuzz/fuzz_check.h"

namespace filesend {
namespace {

using fuzz::require;

bool is_gbk_lead_byte(unsigned char byte) { return byte >= 0x81 && byte <= 0xFE; }

std::string without_line_ends(std::string_view text) {
    std::string name(text);
    std::replace(name.begin(), name.end(), '\r', '_');
    std::replace(name.begin(), name.end(), '\n', '_');
    return name;
}

void check_ansi_rule(std::string_view ansi) {
    const std::string name = header_file_name_from_ansi(ansi, is_gbk_lead_byte);
    require(name.size() <= ansi.size(), "the ANSI name is no longer than the text");
    require(without_line_ends(ansi.substr(ansi.size() - name.size())) == name,
            "the ANSI name is the text's end, CR and LF made '_'");
    // Every '\' or ':' left in the name is the second byte of a character.
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] != '\\' && name[i] != ':') continue;
        require(i > 0 && is_gbk_lead_byte(static_cast<unsigned char>(name[i - 1])),
                "a separator left in the ANSI name follows a lead byte");
    }
    // Without double-byte characters every '\' and ':' separates.
    const std::size_t separator = ansi.find_last_of("\\:");
    const std::string_view plain =
        separator == std::string_view::npos ? ansi : ansi.substr(separator + 1);
    require(header_file_name_from_ansi(ansi, [](unsigned char) { return false; }) ==
                without_line_ends(plain),
            "with no lead byte the name follows the last '\\' or ':'");
}

void check_posix_rule(std::string_view text) {
    const std::string name = header_file_name(text);
    require(name.find_first_of("\r\n/\\") == std::string::npos,
            "the POSIX name holds no line end and no separator");
    require(without_line_ends(text).ends_with(name), "the POSIX name is the text's end");
}

}  // namespace
}  // namespace filesend

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    filesend::check_ansi_rule(text);
    filesend::check_posix_rule(text);
    return 0;
}
