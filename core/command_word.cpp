/*
 * The copying form runs the in-place one on its own string, so both follow one ASCII-only rule,
 * whatever the locale.
 */
#include "core/command_word.h"

namespace filesend {

void make_command_word(std::string& line) {
    for (char& byte : line) {
        if (byte >= 'a' && byte <= 'z') {
            byte = static_cast<char>(byte - ('a' - 'A'));
        }
    }
}

std::string command_word(std::string_view line) {
    std::string word(line);
    make_command_word(word);
    return word;
}

}  // namespace filesend
