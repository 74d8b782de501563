#include <windows.h>

#include <string>

#include "texts/language.h"

namespace filesend {

// The language Windows draws its own menus and dialogs in, which is what the
// user reads on this desktop, whatever the regional format.
std::string_view system_locale_name() {
    static const std::string name = [] {
        wchar_t wide[LOCALE_NAME_MAX_LENGTH] = {};
        if (LCIDToLocaleName(MAKELCID(GetUserDefaultUILanguage(), SORT_DEFAULT), wide,
                             LOCALE_NAME_MAX_LENGTH, 0) == 0) {
            return std::string();
        }
        std::string ascii;
        for (const wchar_t* c = wide; *c != L'\0'; ++c) ascii += static_cast<char>(*c & 0x7F);
        return ascii;
    }();
    return name;
}

}  // namespace filesend
