/*
 * Tests the filling of placeholders, the lookup of a text in the chosen language, and the Chinese
 * catalog's own entries. The chosen language is state shared by the whole process, so the tests
 * that set it run on a fixture that puts the earlier one back. The catalog check walks every entry
 * and relies on english_run_in to spot sentences left in English, and that helper is tested by the
 * table at the end.
 */
#include "texts/catalog.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>

#include "tests/texts/english_words.h"

namespace filesend {
namespace {

TEST(FilledTest, PutsEachValueWhereTheTextNamesIt) {
    EXPECT_EQ(filled("{name} has {size} free", {{"size", "3 MiB"}, {"name", "D:"}}),
              "D: has 3 MiB free");
    // A translation may put the values in another order, or one twice.
    EXPECT_EQ(filled("{size}，{name}，{size}", {{"name", "a"}, {"size", "1"}}), "1，a，1");
}

TEST(FilledTest, LeavesValuesAndUnknownNamesAsTheyAre) {
    // A file name that looks like a placeholder is a value, never filled.
    EXPECT_EQ(filled("saved as {name}", {{"name", "{size}.txt"}, {"size", "9"}}),
              "saved as {size}.txt");
    // A name with no value keeps its braces, and an opening brace that is never closed is plain
    // text.
    EXPECT_EQ(filled("{other} and {name", {{"name", "x"}}), "{other} and {name");
    EXPECT_EQ(filled("{}{", {}), "{}{");
}

TEST(PlaceholdersTest, NamesEachPlaceholderOnce) {
    // {Not} is left out for its capital, {} for being empty and {x for its missing brace; the
    // second {a} adds nothing to the set.
    EXPECT_EQ(placeholders_of("{a} {b_c} {a} {Not} {} {x"), (std::set<std::string>{"a", "b_c"}));
}

class LanguageGuard : public ::testing::Test {
protected:
    void TearDown() override { set_text_language(before_); }

private:
    // Read while the fixture is constructed, before the test body can change the language.
    Language before_ = text_language();
};

using TranslatedTest = LanguageGuard;

TEST_F(TranslatedTest, GivesTheCatalogsTextInTheChosenLanguage) {
    const CatalogEntry& entry = catalog_of(Language::chinese).front();
    set_text_language(Language::english);
    EXPECT_EQ(translated(entry.english), filled(entry.english, {}));
    set_text_language(Language::chinese);
    EXPECT_EQ(translated(entry.english), filled(entry.translation, {}));
    // Without this, an entry whose translation equals its English would pass both checks above.
    EXPECT_NE(std::string(entry.english), entry.translation);
}

TEST_F(TranslatedTest, ATextTheCatalogLacksStaysEnglishAndIsRecorded) {
    set_text_language(Language::chinese);
    EXPECT_EQ(translated("No such text in any {what}", {{"what", "catalog"}}),
              "No such text in any catalog");
    const std::vector<std::string> missing = untranslated_texts();
    // The record keeps the text as it was before filling, with {what} still in it.
    EXPECT_NE(std::find(missing.begin(), missing.end(), "No such text in any {what}"),
              missing.end());
}

// What every translation must keep, whoever edits the catalog: the values
// the program fills in, and the language.
TEST(ChineseCatalogTest, KeepsThePlaceholdersAndSpeaksChinese) {
    const auto entries = catalog_of(Language::chinese);
    ASSERT_FALSE(entries.empty());
    std::set<std::string> seen;
    for (const CatalogEntry& entry : entries) {
        SCOPED_TRACE(entry.english);
        EXPECT_TRUE(seen.insert(entry.english).second) << "given twice";
        EXPECT_EQ(placeholders_of(entry.translation), placeholders_of(entry.english));
        EXPECT_EQ(english_run_in(entry.translation), "") << entry.translation;
    }
}

struct RunCase {
    const char* text;
    const char* run;
};

class EnglishRunTest : public ::testing::TestWithParam<RunCase> {};

TEST_P(EnglishRunTest, FindsSentencesNotNames) {
    EXPECT_EQ(english_run_in(GetParam().text), GetParam().run);
}

// A run is returned as soon as its third word ends. In "the sender's file" the apostrophe parts
// "sender" from "s", so the three words are the, sender and s, and "file" is not reached.
INSTANTIATE_TEST_SUITE_P(
    Texts, EnglishRunTest,
    ::testing::Values(RunCase{"已保存 {name}，{size} 字节（286.1 MiB）", ""},
                      RunCase{"SHA-256 摘要已复制", ""},
                      RunCase{"请发送方用 filesend-serve 发送", ""},
                      RunCase{"如 \"NAME (1).ext\"", ""}, RunCase{"{a} {b} {c} {d}", ""},
                      RunCase{"按 接收! again to continue", "again to continue"},
                      RunCase{"the sender's file", "the sender's"},
                      RunCase{"Nothing answers, at all", "Nothing answers, at"}),
    [](const auto& row) { return "row" + std::to_string(row.index); });

}  // namespace
}  // namespace filesend
