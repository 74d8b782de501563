// The rules for a file name a server sends: the input is the name's bytes.
// A name the rules accept is one file's name inside the chosen folder, and
// one a Windows folder can hold when the Windows rule accepts it; the last
// component is what follows the last separator; replacing its direction
// controls leaves none and changes nothing else of it.
#include <algorithm>
#include <array>
#include <cctype>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "names/printable_text.h"
#include "names/received_name.h"
#include "names/utf8_text.h"
#include "names/windows_folder_names.h"
#include "tests/fuzz/fuzz_check.h"
#include "tests/fuzz/printable_check.h"

namespace filesend {
namespace {

using fuzz::require;

bool holds_control_byte(std::string_view name) {
    return std::any_of(name.begin(), name.end(), [](char c) {
        const auto byte = static_cast<unsigned char>(c);
        return byte < 0x20 || byte == 0x7F;
    });
}

void check_last_component(std::string_view name) {
    const std::string_view last = last_component(name);
    require(name.ends_with(last), "the last component ends the name");
    require(last.find_first_of("/\\") == std::string_view::npos,
            "the last component holds no separator");
    if (last.size() < name.size()) {
        const char before = name[name.size() - last.size() - 1];
        require(before == '/' || before == '\\', "the last component follows a separator");
    }
}

void check_name_rules(std::string_view name) {
    if (!unusable_name_reason(name).empty()) return;
    require(!name.empty() && name != "." && name != "..", "an accepted name names a file");
    require(name.find_first_of("/\\") == std::string_view::npos,
            "an accepted name holds no separator");
    require(!holds_control_byte(name), "an accepted name holds no C0 control or DEL");
    for (std::size_t i = 0; i + 1 < name.size(); ++i) {
        const auto lead = static_cast<unsigned char>(name[i]);
        const auto next = static_cast<unsigned char>(name[i + 1]);
        require(!(lead == 0xC2 && next >= 0x80 && next <= 0x9F),
                "an accepted name holds no C1 control");
    }
    fuzz::require_printable(printable_text(name));
}

// The device a name opens on Windows, read apart from the rule: the part
// before the first dot, without blanks at its end, in capitals.
std::string device_of(std::string_view name) {
    std::string base(name.substr(0, name.find('.')));
    while (!base.empty() && base.back() == ' ') base.pop_back();
    std::transform(base.begin(), base.end(), base.begin(), [](char c) {
        return static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    });
    return base;
}

bool is_device(const std::string& base) {
    static constexpr std::array<std::string_view, 6> kPlain = {"CON", "PRN",    "AUX",
                                                               "NUL", "CONIN$", "CONOUT$"};
    if (std::find(kPlain.begin(), kPlain.end(), base) != kPlain.end()) return true;
    if (!base.starts_with("COM") && !base.starts_with("LPT")) return false;
    const std::string_view number = std::string_view(base).substr(3);
    static constexpr std::array<std::string_view, 12> kNumbers = {
        "1", "2", "3", "4", "5", "6", "7", "8", "9", "\xC2\xB9", "\xC2\xB2", "\xC2\xB3"};
    return std::find(kNumbers.begin(), kNumbers.end(), number) != kNumbers.end();
}

void check_windows_rules(std::string_view name) {
    if (!windows_unusable_name_reason(name).empty()) return;
    // DEL is a file name's byte on Windows; the rules of every system refuse it.
    require(std::none_of(name.begin(), name.end(),
                         [](char c) { return static_cast<unsigned char>(c) < 0x20; }),
            "Windows: an accepted name holds no byte below 0x20");
    require(name.find_first_of("<>:\"/\\|?*") == std::string_view::npos,
            "Windows: an accepted name holds none of <>:\"/\\|?*");
    require(name.empty() || (name.back() != '.' && name.back() != ' '),
            "Windows: an accepted name ends with no dot or space");
    require(!is_device(device_of(name)), "Windows: an accepted name is no device's");
}

// What a name's direction controls are replaced with keeps every other
// character where it was, and leaves no control that reorders the text.
void check_direction_controls_replaced(std::string_view name) {
    const std::string replaced = without_direction_controls(name);
    require(replaced.size() <= name.size(), "a replaced name is no longer than the name");
    require(is_utf8(replaced) == is_utf8(name), "a replaced name is text as the name was");
    std::string_view rest = replaced;
    while (!rest.empty()) {
        const Utf8Char c = decode_utf8(rest);
        require(c.length == 0 || !is_direction_control(c.code_point),
                "a replaced name holds no direction control");
        rest.remove_prefix(c.length > 0 ? c.length : 1);
    }
    require(without_direction_controls(replaced) == replaced, "a replaced name stays as it is");
    if (!unusable_name_reason(name).empty()) return;
    require(unusable_name_reason(replaced).empty(), "a usable name stays usable once replaced");
}

}  // namespace
}  // namespace filesend

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace filesend;
    const std::string_view name(reinterpret_cast<const char*>(data), size);
    check_last_component(name);
    check_name_rules(name);
    check_name_rules(last_component(name));
    check_windows_rules(name);
    check_direction_controls_replaced(name);
    // A name from a sender's code page: what it reads as is text, and every
    // rule holds for that text as for a name that came as UTF-8.
    for (const NameEncoding encoding : {NameEncoding::gb18030, NameEncoding::big5}) {
        const std::optional<std::string> text = received_name_text(name, encoding);
        if (!text) continue;
        fuzz::require(is_utf8(*text), "a name reads as UTF-8 text");
        check_last_component(*text);
        check_name_rules(*text);
        check_windows_rules(*text);
        check_direction_controls_replaced(*text);
    }
    return 0;
}
