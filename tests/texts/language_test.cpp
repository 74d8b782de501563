/*
 * Checks which language a locale name stands for and how the FILESEND_LANGUAGE variable overrides
 * the desktop's choice. A table of names goes through language_of_locale, where nullopt means that
 * the name tells no language. The other test changes the environment of its own process, so its
 * fixture saves the variable first and restores it after.
 */
#include "texts/language.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "tests/texts/environment.h"

namespace filesend {
namespace {

struct LocaleCase {
    const char* name;
    std::optional<Language> language;
};

class LanguageOfLocaleTest : public ::testing::TestWithParam<LocaleCase> {};

TEST_P(LanguageOfLocaleTest, ReadsTheLanguagePartOnly) {
    EXPECT_EQ(language_of_locale(GetParam().name), GetParam().language) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Names, LanguageOfLocaleTest,
    ::testing::Values(
        LocaleCase{"zh_CN.UTF-8", Language::chinese}, LocaleCase{"zh_TW.UTF-8", Language::chinese},
        LocaleCase{"zh-CN", Language::chinese},  // Windows spells it so
        LocaleCase{"zh-Hant-TW", Language::chinese}, LocaleCase{"zh", Language::chinese},
        LocaleCase{"zh@pinyin", Language::chinese}, LocaleCase{"en_US.UTF-8", Language::english},
        LocaleCase{"de_DE", Language::english},
        LocaleCase{"zu_ZA", Language::english},  // not a prefix match on "z"
        LocaleCase{"zhx", Language::english}, LocaleCase{"C", std::nullopt},
        LocaleCase{"C.UTF-8", std::nullopt}, LocaleCase{"POSIX", std::nullopt},
        LocaleCase{"", std::nullopt}),
    [](const auto& row) { return "row" + std::to_string(row.index); });

// The variable chosen for tests and screenshots wins over the desktop, and
// a value it cannot read leaves the desktop's choice.
class ForcedLanguageTest : public ::testing::Test {
protected:
    void SetUp() override {
        // getenv gives null for an unset variable; saved_ then stays empty, and TearDown removes
        // the variable again.
        if (const char* value = std::getenv("FILESEND_LANGUAGE")) saved_ = value;
    }
    void TearDown() override { force(saved_ ? saved_->c_str() : nullptr); }

    static void force(const char* value) {
        set_environment("FILESEND_LANGUAGE",
                        value ? std::optional<std::string>(value) : std::nullopt);
    }

private:
    std::optional<std::string> saved_;
};

TEST_F(ForcedLanguageTest, TheVariableChoosesTheLanguage) {
    force("zh");
    EXPECT_EQ(desktop_language(), Language::chinese);
    force("en");
    EXPECT_EQ(desktop_language(), Language::english);
    // The desktop's language depends on the machine, so no fixed value is expected here: an empty
    // variable and one holding "C" must merely give the same answer.
    force("");
    const Language desktop = desktop_language();
    force("C");
    EXPECT_EQ(desktop_language(), desktop);
}

}  // namespace
}  // namespace filesend
