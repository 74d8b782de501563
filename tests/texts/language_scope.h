#pragma once
// Holds the texts in one language for a test's lifetime, whatever the
// desktop running the tests speaks, and gives the language back after.

#include "texts/catalog.h"

namespace filesend {

class LanguageScope {
public:
    explicit LanguageScope(Language language) { set_text_language(language); }
    ~LanguageScope() { set_text_language(before_); }
    LanguageScope(const LanguageScope&) = delete;
    LanguageScope& operator=(const LanguageScope&) = delete;

private:
    Language before_ = text_language();
};

}  // namespace filesend
