/*
 * Builds both temporary names through one helper, which alone decides whether a name fits. Lengths
 * count bytes, and each suffix is fitted separately, so a long name can be cut at different places
 * for the two.
 */
#include "receive/temporary_names.h"

#include <cstdint>
#include <cstdio>
#include <string_view>

namespace filesend {
namespace {

// "~" and 8 hex digits.
constexpr std::size_t kTagLength = 9;

// FNV-1a: fixed, so that a part left by one run is found by the next.
std::uint32_t name_hash(std::string_view name) {
    std::uint32_t hash = 2166136261u;
    for (const char c : name) {
        hash ^= static_cast<unsigned char>(c);
        hash *= 16777619u;
    }
    return hash;
}

bool continues_a_character(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

std::string fitted(const std::string& name, std::string_view suffix, std::size_t name_max) {
    if (name.size() + suffix.size() <= name_max) return name + std::string(suffix);
    // With a limit of 255, ".part" keeps up to 241 bytes and ".part.size" up to 236. name[keep] is
    // the first byte dropped: while it continues a character, the cut moves back.
    std::size_t keep =
        name_max > suffix.size() + kTagLength ? name_max - suffix.size() - kTagLength : 0;
    while (keep > 0 && continues_a_character(name[keep])) --keep;
    char tag[kTagLength + 1];
    std::snprintf(tag, sizeof tag, "~%08x", static_cast<unsigned>(name_hash(name)));
    return name.substr(0, keep) + tag + std::string(suffix);
}

}  // namespace

TemporaryNames temporary_names(const std::string& final_name, std::size_t name_max) {
    return {fitted(final_name, ".part", name_max), fitted(final_name, ".part.size", name_max)};
}

}  // namespace filesend
