/*
 * Tells why Windows would refuse or alter a name, by checks on the name's bytes alone, without
 * asking the system. Characters are tested first, then device names, then the ending, and the
 * first reason found is returned. An empty result means that no rule here was broken, which is
 * also what an empty name gets.
 */
#include "names/windows_folder_names.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace filesend {
namespace {

constexpr std::string_view kForbiddenCharacters = "<>:\"/\\|?*";

constexpr std::array<std::string_view, 6> kPlainDevices = {"CON", "PRN",    "AUX",
                                                           "NUL", "CONIN$", "CONOUT$"};
// The numbered devices take 1 to 9, and the superscript digits that Windows
// reads as 1 to 3 (in UTF-8).
constexpr std::array<std::string_view, 2> kNumberedDevices = {"COM", "LPT"};
constexpr std::array<std::string_view, 3> kSuperscriptDigits = {"\xC2\xB9", "\xC2\xB2", "\xC2\xB3"};

bool equal_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               // The casts matter because toupper is undefined for negative values other than EOF,
               // and a char from 0x80 up may be negative.
               return std::toupper(static_cast<unsigned char>(x)) ==
                      std::toupper(static_cast<unsigned char>(y));
           });
}

bool is_numbered_device(std::string_view base) {
    // A prefix of three and at least one byte of number are needed, so plain "COM" is not a
    // device.
    if (base.size() < 4) return false;
    const std::string_view prefix = base.substr(0, 3);
    const bool known =
        std::any_of(kNumberedDevices.begin(), kNumberedDevices.end(),
                    [&](std::string_view device) { return equal_ignoring_case(prefix, device); });
    if (!known) return false;
    // A superscript digit is two bytes in UTF-8, so it misses the one-byte test and is looked up
    // in the list. "COM10" leaves "10", which matches neither, so it is no device.
    const std::string_view number = base.substr(3);
    if (number.size() == 1) return number[0] >= '1' && number[0] <= '9';
    return std::find(kSuperscriptDigits.begin(), kSuperscriptDigits.end(), number) !=
           kSuperscriptDigits.end();
}

// The device a name opens: the part before its first dot, blanks at its end
// left out, as Windows reads it ("nul .txt" is NUL too).
std::string_view device_part(std::string_view name) {
    // Without a dot, find gives npos and the whole name is taken; ".txt" gives an empty part,
    // which matches no device.
    std::string_view base = name.substr(0, name.find('.'));
    while (!base.empty() && base.back() == ' ') base.remove_suffix(1);
    return base;
}

bool is_reserved_device(std::string_view name) {
    const std::string_view base = device_part(name);
    return is_numbered_device(base) ||
           std::any_of(kPlainDevices.begin(), kPlainDevices.end(),
                       [&](std::string_view device) { return equal_ignoring_case(base, device); });
}

}  // namespace

std::string windows_unusable_name_reason(std::string_view name) {
    for (const char c : name) {
        if (static_cast<unsigned char>(c) < 0x20) return "holds a control character";
        if (kForbiddenCharacters.find(c) != std::string_view::npos) {
            return std::string("holds ") + c +
                   ", which Windows does not allow in a file name (nor any of <>:\"/\\|?*)";
        }
    }
    // Tested before the ending, so "NUL." is reported as a device rather than as ending with a
    // dot.
    if (is_reserved_device(name)) {
        return "is the name of a device on Windows (" + std::string(device_part(name)) +
               "), whatever its extension";
    }
    if (!name.empty() && (name.back() == '.' || name.back() == ' ')) {
        return "ends with a dot or a space, which Windows drops from file names";
    }
    return {};
}

}  // namespace filesend
