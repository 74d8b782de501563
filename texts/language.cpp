/*
 * Cuts a locale name down to its language part and maps that to Chinese or English, with the
 * environment override tried before the system's name.
 */
#include "texts/language.h"

#include <cstdlib>

namespace filesend {

std::optional<Language> language_of_locale(std::string_view locale_name) {
    const std::string_view language = locale_name.substr(0, locale_name.find_first_of("_-.@:"));
    if (language.empty() || language == "C" || language == "POSIX") return std::nullopt;
    if (language == "zh") return Language::chinese;
    return Language::english;
}

Language desktop_language() {
    if (const char* forced = std::getenv("FILESEND_LANGUAGE")) {
        // An override that is empty or "C" yields nothing and falls through to the system's name.
        if (const std::optional<Language> language = language_of_locale(forced)) return *language;
    }
    return language_of_locale(system_locale_name()).value_or(Language::english);
}

}  // namespace filesend
