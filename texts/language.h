#pragma once
// The one language every window and box speaks: Chinese on a Chinese
// desktop, English elsewhere.

#include <optional>
#include <string_view>

namespace filesend {

enum class Language { english, chinese };

// The language a locale name stands for: "zh_CN.UTF-8", "zh-TW", "zh" are
// Chinese, any other name English; nothing for an empty name, "C" or
// "POSIX", which say nothing of the user's language.
std::optional<Language> language_of_locale(std::string_view locale_name);

// FILESEND_LANGUAGE ("zh" or "en") when it is set, for tests and
// screenshots; else the desktop's language (system_locale_name), English
// when that says nothing.
Language desktop_language();

// The user's language as the platform names it: on Windows the user
// interface language ("zh-CN"), elsewhere the first of LANGUAGE, LC_ALL,
// LC_MESSAGES and LANG that is set. Empty when none is.
std::string_view system_locale_name();

}  // namespace filesend
