#pragma once
// Finds English sentences left in a text meant to be Chinese: a run of three
// or more ASCII words joined only by blanks, commas, apostrophes or hyphens.
// Names, numbers, units and single program or option names are not runs.
// Placeholders ("{name}") count as no word.

#include <cctype>
#include <string>
#include <string_view>

namespace filesend {

inline std::string english_run_in(std::string_view text) {
    constexpr int kWordsOfASentence = 3;
    std::string run;
    int words = 0;
    std::size_t at = 0;
    const auto is_letter = [](char c) { return std::isalpha(static_cast<unsigned char>(c)) != 0; };
    const auto joins = [](char c) { return c == ' ' || c == ',' || c == '\'' || c == '-'; };
    while (at < text.size()) {
        const char c = text[at];
        if (c == '{') {
            const std::size_t close = text.find('}', at);
            at = close == std::string_view::npos ? text.size() : close + 1;
            run.clear();
            words = 0;
            continue;
        }
        if (is_letter(c)) {
            std::size_t end = at;
            while (end < text.size() && is_letter(text[end])) ++end;
            run.append(text.substr(at, end - at));
            at = end;
            if (++words >= kWordsOfASentence) return run;
            continue;
        }
        if (joins(c) && words > 0) {
            run += c;
        } else {
            run.clear();
            words = 0;
        }
        ++at;
    }
    return {};
}

}  // namespace filesend
