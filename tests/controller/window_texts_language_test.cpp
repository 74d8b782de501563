// Every text the window controllers make, in each language: no text the
// catalog lacks, no English sentence on a Chinese desktop, and the values a
// text carries (names, sizes, the sender) shown in both languages; the fixed
// texts and captions byte for byte in every language.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "controller/receive_texts.h"
#include "controller/send_controller.h"
#include "controller/send_texts.h"
#include "controller/sender_address.h"
#include "controller/start_failure.h"
#include "core/errors.h"
#include "core/served_file.h"
#include "core/status_texts.h"
#include "fake_send_view.h"
#include "tests/support/ports.h"
#include "tests/support/temp_dir.h"
#include "tests/texts/english_words.h"
#include "tests/texts/language_scope.h"
#include "texts/catalog.h"

namespace filesend {
namespace {

namespace fs = std::filesystem;
using test_support::FakeSendView;
using test_support::ListeningSocket;
using test_support::TempDir;

const std::string kSender = "192.0.2.2:9925";
// Passed to the receive boxes, but add_box collects just text and buttons, so the caption never
// enters the language comparisons.
const std::string kCaption = "filesend-receive";

// A text the window shows: where it comes from, what it says, and a value
// of the sample data it must carry whatever the language.
struct ShownText {
    // Labels the sample in failure output. The value "progress" also matters to
    // EachLanguageHasItsOwnTexts, which uses it to pick out texts that may read alike.
    std::string what;
    std::string text;
    // Left empty when there is no value to look for; the search is then skipped.
    std::string value{};
};

// Buttons become entries of their own without a value, so they are checked for translation while
// the sample value is sought in the box's text alone.
void add_box(std::vector<ShownText>& texts, const std::string& what, const ReceiveBox& box,
             const std::string& value = {}) {
    texts.push_back({what, box.text, value});
    for (const std::string& button : box.buttons) texts.push_back({what + ", a button", button});
}

// Returns an empty string when the call does not throw, which the caller treats as a failure.
std::string message_of(const std::function<void()>& refused) {
    try {
        refused();
    } catch (const std::exception& error) {
        return error.what();
    }
    return {};
}

// The send window's own texts: its receiver counts and the status of a
// served file that changed.
void add_send_window_texts(std::vector<ShownText>& texts) {
    // The counts are chosen so that the sought number cannot be matched by another one: 41 does
    // not occur in 2 or 3.
    texts.push_back({"still receiving", receivers_text(3, 7, 0), "7 ↓"});
    texts.push_back({"one refused", receivers_text(0, 0, 1), "1"});
    texts.push_back({"some refused", receivers_text(2, 0, 12), "12"});
    texts.push_back({"still receiving, some refused", receivers_text(2, 3, 41), "41"});
    DisplayState changed;
    changed.status_kind = StatusKind::file_changed;
    changed.status_text = kStatusFileChanged;
    texts.push_back({"file changed", send_status_text(changed), "傳送!"});
}

// Builds the texts in the language in force at the time of the call, so a LanguageScope must
// already be open. The order of the entries does not depend on the language, which lets two
// results be compared index by index.
std::vector<ShownText> every_window_text() {
    std::vector<ShownText> texts;
    add_send_window_texts(texts);
    const fs::path folder = fs::path("/tmp") / "in";
    // The length of 1536 bytes is what the part-found boxes must show as "1.5 KiB".
    FoundPart part{.path = folder / "a.bin.part", .length = 1536, .size = 2048};
    // Runs over the enumerators by number, which needs them to be contiguous from 0 with "other"
    // as the last. A kind placed after it would not be covered.
    for (int kind = 0; kind <= static_cast<int>(ReceiveFailureKind::other); ++kind) {
        for (const bool with_part : {false, true}) {
            const ReceiveFailure failure(static_cast<ReceiveFailureKind>(kind), "cause",
                                         with_part ? std::optional(part) : std::nullopt);
            const std::string what = "failure " + std::to_string(kind);
            // With a part, the box must name the part file; without one there is no name to look
            // for.
            add_box(texts, what, failure_box(failure, kSender, kCaption),
                    with_part ? "a.bin.part" : "");
            texts.push_back({what + ", notice", failure_notice(failure, kSender).summary});
            texts.push_back({what + ", notice body", failure_notice(failure, kSender).body});
        }
    }
    // The one part is changed in place for six combinations. The recorded sender is set in all of
    // them, the unknown sender included.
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
    // "CON.txt" is not a substring of "CON_.txt", so finding it in the box proves that the offered
    // name is shown and not just the final one.
    result.name = "CON_.txt";
    result.offered_name = "CON.txt";
    result.name_changes = {"a reason"};
    result.size = 300000000;
    // The result is dereferenced unchecked, so the sample above has to be one for which a box
    // exists, with differing names and a reason.
    add_box(texts, "name changed", *name_changed_box(result, kCaption), "CON.txt");
    add_box(texts, "missing folder", missing_folder_box("/tmp/in", kCaption), "/tmp/in");
    // 3 << 20 bytes are exactly 3 MiB, hence "3.0 MiB".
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
    // sender_address must refuse each of these: an accepted one would leave the message empty and
    // fail the expectation below. The refusal's own message is what the input error box then
    // shows.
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
    // Must come before the texts are built, since they are made in the language then in force.
    const LanguageScope language(GetParam());
    // Taken before the build, so that entries already listed by then do not count against this
    // test; the comparison at the end looks for growth.
    const std::vector<std::string> missing_before = untranslated_texts();
    const std::vector<ShownText> texts = every_window_text();
    for (const ShownText& shown : texts) {
        SCOPED_TRACE(shown.what);
        EXPECT_FALSE(shown.text.empty());
        if (!shown.value.empty()) {
            EXPECT_NE(shown.text.find(shown.value), std::string::npos) << shown.text;
        }
        // The sample data holds Latin names and units, so english_run_in must let those pass while
        // still reporting English wording.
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
    // The strings outlive the language scopes below: each list is filled within its own scope and
    // compared after both have ended.
    std::vector<ShownText> english, chinese;
    {
        const LanguageScope language(Language::english);
        english = every_window_text();
    }
    {
        const LanguageScope language(Language::chinese);
        chinese = every_window_text();
    }
    // An assertion and not an expectation, because the loop indexes both lists with the same i.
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

// The last argument names the instances by language instead of by index. GoogleTest requires these
// names to be unique and made of letters, digits or underscores.
INSTANTIATE_TEST_SUITE_P(Languages, WindowTextsTest,
                         ::testing::Values(Language::english, Language::chinese),
                         [](const auto& row) {
                             return row.param == Language::chinese ? "chinese" : "english";
                         });

// A text that reads the same in every language: the whole of it, or the
// start (lead) where the rest is a path or the system's own words.
struct FixedText {
    std::string what;
    std::string text;
    std::string expected;
    // When false, expected is just the start of the text, and the remainder is compared between
    // languages instead.
    bool whole = true;
};

// The send window's boxes for Send, as a user meets them: a name that is no
// file, a file another program holds, a port out of range, a port taken.
void add_send_boxes(std::vector<FixedText>& texts) {
    const std::string caption = "filesend";
    // Declared first and so destroyed last, after the open file and the socket below have gone.
    const TempDir folder;
    const std::string held = folder.write_pattern_file("held.bin", 10);
    // Stays alive through all the presses: while it holds the file, the controller's own attempt
    // to open the same path has to fail.
    const ServedFile other_program_file(held);
    // Keeps its port occupied until the function returns, so that the last press meets an address
    // in use.
    const ListeningSocket other_program;
    // The file "a.bin" is written while this table is built, and the last row reuses it. Both port
    // rows therefore have a file that can be opened, which leaves the port as the cause of the
    // box. The held file is pinned by its start because the system's words follow the path.
    const struct {
        const char* what;
        std::string path;
        std::string port;
        std::string expected;
        bool whole;
    } presses[] = {
        {"no such file", folder.path("gone.bin"), "9925", std::string(kFileMissingMessage), true},
        {"file held", held, "9925", "Cannot open file \"" + held + "\". ", false},
        {"port out of range", folder.write_pattern_file("a.bin", 10), "70000",
         "Port 70000 is outside 1 to 65535.", true},
        {"port taken", folder.path("a.bin"), std::to_string(other_program.port()),
         "Could not bind socket. Address and port are already in use.", true},
    };
    for (const auto& press : presses) {
        FakeSendView view;
        SendController controller(view, caption);
        // View and controller refer to each other: the controller takes the view when constructed,
        // and the view gets its pointer afterwards. This has to be set before the first event is
        // sent.
        view.controller = &controller;
        controller.on_file_name_edited(press.path);
        controller.on_port_edited(press.port);
        // Comes after both edits, since the press is meant to act on the path and port just
        // entered.
        controller.on_send_clicked();
        // Remains in place when there is no box, more than one, or one with another caption, so
        // the comparison with the expected text fails visibly.
        std::string shown = "no box";
        if (view.boxes.size() == 1 && view.boxes[0].caption == caption) shown = view.boxes[0].text;
        texts.push_back({press.what, shown, press.expected, press.whole});
        controller.on_close_requested();
    }
}

std::vector<FixedText> every_fixed_text() {
    std::vector<FixedText> texts;
    const std::pair<StatusKind, const char*> statuses[] = {
        {StatusKind::preparing, "准备传输..."},
        {StatusKind::cancelled, "传输取消..."},
        {StatusKind::complete, "传输完成..."},
        {StatusKind::position, "当前传输位置BEGIN/大小1000"},
    };
    // The word and size are set for all four kinds, but just the position text may show them:
    // "BEGIN", then "/大小", then 1000.
    for (const auto& [kind, expected] : statuses) {
        TransferState state;
        state.status_kind = kind;
        state.position_word = "BEGIN";
        state.position_size = 1000;
        texts.push_back({"status", send_status_text(display_state_of(state)), expected});
    }
    add_send_boxes(texts);
    // The message passes through BindFailed and what(), so the expected text also shows that the
    // exception adds nothing to it. As it ends in a full stop, no second one is appended.
    const SendBox failed = start_failure_box("BindFailed", "filesend.exe",
                                             BindFailed("Could not bind socket. Address and port "
                                                        "are already in use.")
                                                 .what());
    texts.push_back({"start failure caption", failed.caption, "Application Error"});
    texts.push_back({"start failure", failed.text,
                     "Exception BindFailed in module filesend.exe.\nCould not bind socket. "
                     "Address and port are already in use."});
    // Without a percentage the title has no prefix; with 42 it begins with "42% ".
    texts.push_back({"receive caption", receive_title(std::nullopt), "文件傳輸---Client端"});
    texts.push_back({"receive caption, percent", receive_title(42), "42% 文件傳輸---Client端"});
    return texts;
}

class FixedTextsTest : public ::testing::TestWithParam<Language> {};

// Compares with literals in one language at a time, whereas AreTheSameInEveryLanguage compares the
// two languages with each other, including the part after a pinned start.
TEST_P(FixedTextsTest, StayByteForByte) {
    const LanguageScope language(GetParam());
    for (const FixedText& fixed : every_fixed_text()) {
        SCOPED_TRACE(fixed.what);
        if (fixed.whole) {
            EXPECT_EQ(fixed.text, fixed.expected);
        } else {
            EXPECT_TRUE(fixed.text.starts_with(fixed.expected)) << fixed.text;
        }
    }
}

// The rest of a text pinned by its start (the system's words after a path
// of the test's own) is no catalog's either.
TEST(FixedTextsLanguagesTest, AreTheSameInEveryLanguage) {
    // Cuts off the pinned start because it holds a path in a temporary folder that is made anew
    // for each list. The min keeps substr from throwing when the text is shorter than the expected
    // start; the rest is then empty.
    const auto rest = [](const FixedText& fixed) {
        return fixed.whole ? fixed.text
                           : fixed.text.substr(std::min(fixed.expected.size(), fixed.text.size()));
    };
    std::vector<FixedText> english, chinese;
    {
        const LanguageScope language(Language::english);
        english = every_fixed_text();
    }
    {
        const LanguageScope language(Language::chinese);
        chinese = every_fixed_text();
    }
    // Stops here on unequal lengths, as the loop reads both lists at the same index.
    ASSERT_EQ(english.size(), chinese.size());
    for (std::size_t i = 0; i < english.size(); ++i) {
        EXPECT_EQ(rest(english[i]), rest(chinese[i])) << english[i].what;
    }
}

INSTANTIATE_TEST_SUITE_P(Languages, FixedTextsTest,
                         ::testing::Values(Language::english, Language::chinese),
                         [](const auto& row) {
                             return row.param == Language::chinese ? "chinese" : "english";
                         });

}  // namespace
}  // namespace filesend
