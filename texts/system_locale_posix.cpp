#include <cstdlib>

#include "texts/language.h"

namespace filesend {

// LANGUAGE is a list ("zh_CN:en"); its first name is the user's choice.
std::string_view system_locale_name() {
    for (const char* variable : {"LANGUAGE", "LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(variable);
        if (value == nullptr || *value == '\0') continue;
        const std::string_view name(value);
        return name.substr(0, name.find(':'));
    }
    return {};
}

}  // namespace filesend
