// Every text the window controllers make, in each language: no text the
// catalog lacks, no English sentence on a Chinese desktop, and the values a
// text carries (names, sizes, the sender) shown in both languages.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "controller/receive_texts.h"
#include "controller/sender_address.h"
#include "tests/texts/english_words.h"
#include "tests/texts/language_scope.h"
#include "texts/catalog.h"

namespace filesend {
namespace {

namespace fs = std::filesystem;

const std::string kSender = "192.0.2.2:9925";
const std::string kCaption = "filesend-receive";

// A text the window shows: where it comes from, what it says, and a value
// of the sample data it must carry whatever the language.
struct ShownText {
    std::string what;
    std::string text;
    std::string value{};
};

void add_box(std::vector<ShownText>& texts, const std::string& what, const ReceiveBox& box,
             const std::string& value = {}) {
    texts.push_back({what, box.text, value});
    for (const std::string& button : box.buttons) texts.push_back({what + ", a button", button});
}

std::string message_of(const std::function<void()>& refused) {
    try {
        refused();
    } catch (const std::exception& error) {
        return error.what();
    }
    return {};
}

std::vector<ShownText> every_receive_window_text() {
    std::vector<ShownText> texts;
    const fs::path folder = fs::path("/tmp") / "in";
    FoundPart part{.path = folder / "a.bin.part", .length = 1536, .size = 2048};
    for (int kind = 0; kind <= static_cast<int>(ReceiveFailureKind::other); ++kind) {
        for (const bool with_part : {false, true}) {
            const ReceiveFailure failure(static_cast<ReceiveFailureKind>(kind), "cause",
                                         with_part ? std::optional(part) : std::nullopt);
            const std::string what = "failure " + std::to_string(kind);
            add_box(texts, what, failure_box(failure, kSender, kCaption),
                    with_part ? "a.bin.part" : "");
            texts.push_back({what + ", notice", failure_notice(failure, kSender).summary});
            texts.push_back({what + ", notice body", failure_notice(failure, kSender).body});
        }
    }
    for (const auto sender :
         {FoundPart::Sender::this_one, FoundPart::Sender::other, FoundPart::Sender::unknown}) {
        for (const bool changed : {false, true}) {
            part.sender = sender;
            part.recorded_sender = "10.0.0.9:9925";
            part.left_by_change = changed;
            add_box(texts, "part found", part_found_box(part, kCaption), "1.5 KiB");
        }
    }
    add_box(texts, "existing file",
            existing_file_box({.path = folder / "a.bin", .shown_name = "a.bin"}, kCaption),
            "a.bin");
    add_box(texts, "closing", close_while_receiving_box(kCaption));
    ReceiveResult result;
    result.final_path = folder / "CON_.txt";
    result.name = "CON_.txt";
    result.offered_name = "CON.txt";
    result.name_changes = {"a reason"};
    result.size = 300000000;
    add_box(texts, "name changed", *name_changed_box(result, kCaption), "CON.txt");
    add_box(texts, "missing folder", missing_folder_box("/tmp/in", kCaption), "/tmp/in");
    add_box(texts, "little space",
            little_space_box({.folder = folder, .bytes = 3 << 20}, 1 << 20, kCaption), "3.0 MiB");
    add_box(texts, "no file manager", open_folder_failed_box("/tmp/in/a.bin", kCaption), "a.bin");
    texts.push_back({"done row", received_summary(result), "300000000"});
    texts.push_back({"done notice", done_notice(result).summary});
    for (const auto phase : {ReceivePhase::connecting, ReceivePhase::checking_part,
                             ReceivePhase::finishing, ReceivePhase::receiving}) {
        ReceiveProgress progress;
        progress.phase = phase;
        progress.name = "a.bin";
        progress.size = 10 << 20;
        progress.done = 1 << 20;
        texts.push_back({"progress", progress_status_text(progress, kSender, 1 << 20)});
    }
    for (const std::string& status :
         {receive_done_status(), receive_stopped_status(), receive_failed_status(),
          stopping_status(), digest_copied_status()}) {
        texts.push_back({"status", status});
    }
    for (const char* address : {"", "a b", "::1", ":9925", "h:0", "h:x"}) {
        const std::string message = message_of([address] { sender_address(address); });
        EXPECT_FALSE(message.empty()) << address;
        texts.push_back(
            {std::string("address ") + address, input_error_box(message, kCaption).text});
    }
    return texts;
}

class WindowTextsTest : public ::testing::TestWithParam<Language> {};

TEST_P(WindowTextsTest, EveryTextIsInTheCatalogAndCarriesItsValues) {
    const LanguageScope language(GetParam());
    const std::vector<std::string> missing_before = untranslated_texts();
    const std::vector<ShownText> texts = every_receive_window_text();
    for (const ShownText& shown : texts) {
        SCOPED_TRACE(shown.what);
        EXPECT_FALSE(shown.text.empty());
        if (!shown.value.empty()) {
            EXPECT_NE(shown.text.find(shown.value), std::string::npos) << shown.text;
        }
        if (GetParam() == Language::chinese) {
            EXPECT_EQ(english_run_in(shown.text), "") << shown.text;
        }
    }
    const std::vector<std::string> missing = untranslated_texts();
    EXPECT_EQ(missing.size(), missing_before.size())
        << "not in the catalog: " << (missing.empty() ? "" : missing.back());
}

// The same box in the two languages differs, so that no language shows
// the other's text for want of a translation.
TEST(WindowTextsLanguagesTest, EachLanguageHasItsOwnTexts) {
    std::vector<ShownText> english, chinese;
    {
        const LanguageScope language(Language::english);
        english = every_receive_window_text();
    }
    {
        const LanguageScope language(Language::chinese);
        chinese = every_receive_window_text();
    }
    ASSERT_EQ(english.size(), chinese.size());
    for (std::size_t i = 0; i < english.size(); ++i) {
        SCOPED_TRACE(english[i].what);
        // The window's own button name, and a status of nothing but the name
        // and numbers, read the same in every language.
        const bool language_free =
            english[i].text == "另存新檔" ||
            (english[i].what == "progress" && english[i].text.starts_with("a.bin  "));
        if (language_free) continue;
        EXPECT_NE(english[i].text, chinese[i].text);
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, WindowTextsTest,
                         ::testing::Values(Language::english, Language::chinese),
                         [](const auto& row) {
                             return row.param == Language::chinese ? "chinese" : "english";
                         });

}  // namespace
}  // namespace filesend
