/*
 * Subtracts 32 from bytes in a..z, in place or on a copy, whatever the locale: "end" becomes
 * "END".
 */
#include "protocol/command_word.h"

namespace filesend {

void upper_case_ascii_letters(std::string& line) {
    for (char& byte : line) {
        if (byte >= 'a' && byte <= 'z') {
            byte = static_cast<char>(byte - ('a' - 'A'));
        }
    }
}

std::string command_word(std::string_view line) {
    std::string word(line);
    upper_case_ascii_letters(word);
    return word;
}

}  // namespace filesend
