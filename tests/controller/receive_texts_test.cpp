// The receive window's pieces that hold no state: reading the host and port
// boxes, the command line, sizes and times as the status bar shows them, the
// controls each stage enables and the layout.
#include "controller/receive_texts.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "base/version.h"
#include "controller/receive_command_line.h"
#include "controller/receive_layout.h"
#include "controller/receive_rate.h"
#include "controller/receive_states.h"
#include "controller/send_layout.h"
#include "controller/sender_address.h"
#include "names/utf8_text.h"
#include "receive/utf8_path.h"

namespace filesend {
namespace {

namespace fs = std::filesystem;

// Blanks around the whole text are dropped, as " sender.lan:7000 " shows, but a blank inside it is
// refused. A missing port stays nullopt and is not filled in here, so the caller can tell "no port
// given" from a port typed by the user.
TEST(SenderAddressTest, TakesHostHostPortOrIPv4) {
    EXPECT_EQ(sender_address("192.0.2.2"), (SenderAddress{"192.0.2.2", std::nullopt}));
    EXPECT_EQ(sender_address(" sender.lan:7000 "), (SenderAddress{"sender.lan", 7000}));
    EXPECT_EQ(sender_address("192.0.2.2:65535"), (SenderAddress{"192.0.2.2", 65535}));
    // Each text breaks one rule: there must be a host, it holds no blank, and at most one colon
    // may appear, which rules out IPv6 even in brackets. After a colon a port must follow, made of
    // digits alone and within 1 to 65535. "h:+1" and "h: 1" are here because lenient number
    // readers such as strtol skip a blank or a plus sign.
    for (const char* refused :
         {"", "a b", "::1", "[::1]:9925", ":9925", "h:", "h:x", "h:0", "h:65536", "h:+1", "h: 1"}) {
        EXPECT_THROW(sender_address(refused), Error) << refused;
    }
}

// Two messages are told apart: one for text that does not read as a number, quoted back as typed,
// and one for a number outside the range.
TEST(SenderAddressTest, ThePortIsReadAsFetchReadsIt) {
    EXPECT_EQ(receive_port("9925"), 9925);
    EXPECT_EQ(receive_port("1"), 1);
    // A minus sign is read as part of a number, so "-1" gets the range message, while
    // "99999999999", too large for 32 bits, is answered like text that is no number. "12ab" shows
    // that the whole text must be used up, not just its leading digits.
    const struct {
        const char* text;
        const char* message;
    } cases[] = {{"", "The port must be a number: "},
                 {"12ab", "The port must be a number: 12ab"},
                 {"0x10", "The port must be a number: 0x10"},
                 {"99999999999", "The port must be a number: 99999999999"},
                 {"0", "Port 0 is outside 1 to 65535"},
                 {"-1", "Port -1 is outside 1 to 65535"},
                 {"65536", "Port 65536 is outside 1 to 65535"}};
    for (const auto& c : cases) {
        try {
            receive_port(c.text);
            // Without this line a text wrongly accepted would pass unnoticed, since the message is
            // compared only in the handler.
            ADD_FAILURE() << c.text << " was taken";
        } catch (const Error& error) {
            EXPECT_STREQ(error.what(), c.message);
        }
    }
}

TEST(ReceiveCommandLineTest, HostAndFolderFillTheBoxes) {
    // The option may stand before or after the host, in the forms "-o X", "--output X" and
    // "--output=X". Fields left out of an expected value keep their defaults, so a case also
    // checks that nothing else was filled in. After "--" a leading dash no longer marks an option,
    // which makes "-host" a host.
    const struct {
        std::vector<std::string> arguments;
        ReceiveArguments expected;
    } cases[] = {
        {{}, {}},
        {{"192.0.2.2"}, {.sender = SenderAddress{"192.0.2.2", std::nullopt}}},
        {{"host:7000", "--output", "/srv/in"},
         {.sender = SenderAddress{"host", 7000}, .folder = "/srv/in"}},
        {{"-o", "/srv/in"}, {.folder = "/srv/in"}},
        {{"--output=/srv/in", "host"},
         {.sender = SenderAddress{"host", std::nullopt}, .folder = "/srv/in"}},
        {{"--", "-host"}, {.sender = SenderAddress{"-host", std::nullopt}}},
    };
    for (const auto& c : cases) {
        const ReadReceiveArguments read = read_receive_arguments(c.arguments, "filesend-receive");
        // An answer is text to print together with an exit status; good arguments leave it empty.
        EXPECT_FALSE(read.answer.has_value());
        EXPECT_EQ(read.arguments, c.expected);
    }
}

TEST(ReceiveCommandLineTest, MistakesAreUsageErrors) {
    const struct {
        std::vector<std::string> arguments;
        const char* mistake;
    } cases[] = {
        {{"a", "b"}, "Unexpected argument 'b'."},
        {{"--port", "1"}, "Unknown option '--port'."},
        {{"-o"}, "'-o' needs a FOLDER."},
        {{"h:0"}, "Port 0 is outside 1 to 65535."},
        {{"::1"}, "\"::1\" is no HOST:PORT; senders are reached over IPv4 only."},
    };
    for (const auto& c : cases) {
        const ReadReceiveArguments read = read_receive_arguments(c.arguments, "filesend-receive");
        // The optional is dereferenced next, so a missing answer has to end the test here instead
        // of merely being recorded.
        ASSERT_TRUE(read.answer.has_value()) << c.mistake;
        // The mistake stands between the program's name and the hint about --help, goes to the
        // error stream and yields exit status 2. For "h:0" the sentence is the one receive_port
        // gives, with a full stop added.
        EXPECT_EQ(*read.answer,
                  (CommandLineAnswer{.stream = CommandLineAnswer::Stream::error,
                                     .text = std::string("filesend-receive: ") + c.mistake +
                                             "\nTry 'filesend-receive --help'.\n",
                                     .exit_status = 2}));
    }
}

TEST(ReceiveCommandLineTest, HelpAndVersionComeBeforeAnyMistake) {
    // Both a stray host and an unknown option stand before "-h", yet help is still given with
    // status 0, so the search for it cannot stop at the first bad argument.
    const auto help = receive_help_or_version({"bad", "--nope", "-h"}, "filesend-receive");
    ASSERT_TRUE(help.has_value());
    EXPECT_TRUE(
        help->text.starts_with("Usage: filesend-receive [HOST[:PORT]] [--output FOLDER]\n"));
    EXPECT_EQ(help->exit_status, 0);
    // The version line says filesend-receive although "x" is passed as the program's name.
    EXPECT_EQ(receive_help_or_version({"--version"}, "x")->text,
              "filesend-receive " FILESEND_VERSION "\n");
    // Behind "--" even "--help" is a plain argument, in line with how read_receive_arguments
    // treats "-host".
    EXPECT_FALSE(receive_help_or_version({"--", "--help"}, "x").has_value());
}

TEST(ReceiveTextsTest, SizesTimesAndPercent) {
    // Units step by 1024, and only plain bytes go without a decimal: 300000000 / 1048576 is
    // 286.10, shown as 286.1 MiB. INT64_MAX is one byte short of 8 EiB and rounds up to it, which
    // checks that the largest unit needed exists.
    const struct {
        std::int64_t bytes;
        const char* text;
    } sizes[] = {{0, "0 B"},
                 {1023, "1023 B"},
                 {1024, "1.0 KiB"},
                 {300000000, "286.1 MiB"},
                 {4LL << 30, "4.0 GiB"},
                 {INT64_MAX, "8.0 EiB"}};
    for (const auto& s : sizes) EXPECT_EQ(size_text(s.bytes), s.text);
    EXPECT_EQ(duration_text(7), "0:07");
    EXPECT_EQ(duration_text(754), "12:34");
    // 3723 is 3600 + 2 * 60 + 3. The minutes get a leading zero only once there are hours before
    // them.
    EXPECT_EQ(duration_text(3723), "1:02:03");
    // A negative duration stands for one that is not known.
    EXPECT_EQ(duration_text(-1), "--:--");
    // A size of -1 means the size is not known, so there is no percentage. An empty file has a
    // size of 0 and counts as complete, which also keeps the division by zero away.
    EXPECT_EQ(percent_done(0, -1), std::nullopt);
    EXPECT_EQ(percent_done(0, 0), 100);
    EXPECT_EQ(percent_done(999, 1000), 99);  // never 100 before the end
    // Multiplying this count by 100 would overflow 64 bits, and as doubles both values round to
    // 2^63 and would give 100. Only a calculation that avoids both traps yields 99.
    EXPECT_EQ(percent_done(INT64_MAX - 1, INT64_MAX), 99);
    EXPECT_EQ(receive_title(42), "42% 文件傳輸---Client端");
}

TEST(ReceiveTextsTest, WhileBytesArriveTheStatusLeadsWithTheNameThenShortNumbers) {
    // A unit shared by both amounts is written once, after the second. The rate and the time left
    // appear only when the rate is above 0: in the third case 10 - 3 = 7 MiB remain at 1 MiB/s,
    // hence 0:07.
    const struct {
        std::int64_t done, size;
        double rate;
        const char* text;
    } cases[] = {
        {512, 1000, 0, "a.bin  512/1000 B"},
        {1000, 2048, 0, "a.bin  1000 B/2.0 KiB"},  // units differ: both shown
        {3 << 20, 10 << 20, 1 << 20, "a.bin  3.0/10.0 MiB  1.0 MiB/s  0:07 left"},
        {1000, -1, 0, "a.bin  1000 B"},  // no size yet
    };
    for (const auto& c : cases) {
        ReceiveProgress progress;
        progress.phase = ReceivePhase::receiving;
        progress.name = "a.bin";
        progress.done = c.done;
        progress.size = c.size;
        EXPECT_EQ(progress_status_text(progress, "h:1", c.rate), c.text);
    }
}

TEST(ReceiveTextsTest, TheRateSpansTheLastTwoSeconds) {
    ReceiveRate rate;
    // The times are handed to the rate by the caller, so twelve seconds of receiving are tested
    // without waiting.
    const ReceiveRate::Clock::time_point start{};
    // A first sample has no earlier one to be compared with, so the rate is 0.
    EXPECT_EQ(rate.sample(0, start), 0);
    EXPECT_DOUBLE_EQ(rate.sample(1000, start + std::chrono::seconds(1)), 1000);
    EXPECT_DOUBLE_EQ(rate.sample(2000, start + std::chrono::seconds(2)), 1000);
    // A burst after a stall: only the last two seconds count.
    EXPECT_DOUBLE_EQ(rate.sample(2000, start + std::chrono::seconds(10)), 0);
    // The sample at 10 s is the base: (8000 - 2000) bytes in 1 s. Measured from the sample at 2 s
    // instead, the stall would drag the rate down to about 667.
    EXPECT_DOUBLE_EQ(rate.sample(8000, start + std::chrono::seconds(11)), 6000);
    // A lower count is a new receive.
    EXPECT_EQ(rate.sample(10, start + std::chrono::seconds(12)), 0);
}

// The longest run of characters without a blank in the text, counted in
// characters: what a box that wraps at blanks cannot make narrower.
std::size_t longest_word(const std::string& text) {
    std::size_t longest = 0;
    std::size_t run = 0;
    for (const char c : text) {
        if (c == ' ' || c == '\n') {
            run = 0;
        } else if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) {
            // Only bytes that start a character get here, as UTF-8 continuation bytes have the
            // form 10xxxxxx: E6 96 87 counts once. The maximum is updated with each character, so
            // a run that ends with the text and has no blank after it still counts.
            longest = std::max(longest, ++run);
        }
    }
    return longest;
}

// A name of hundreds of characters, in a cause from the library or in the
// window's own words, is cut in its middle so that the box keeps to the
// screen, keeping both ends of it.
TEST(ReceiveTextsTest, EveryBoxCutsALongNameInItsMiddle) {
    std::string wide;
    // Three bytes each, so a cut made at a byte count rather than between characters would leave
    // broken UTF-8, which the is_utf8 check below catches.
    for (int i = 0; i < 300; ++i) wide += "\xE6\x96\x87";  // 文
    const std::string latin = "start" + std::string(300, 'n') + ".bin";
    const std::string caption = "filesend";
    const FoundPart part{fs::path("/tmp") / path_from_utf8(latin + ".part"), 10, 100};
    ReceiveResult result;
    result.name = latin;
    result.offered_name = wide;
    result.name_changes = {"The name " + wide + " was changed."};
    // The order matters: the checks after the loop pick the refused name and the file already
    // there by index 0 and 2.
    const std::vector<std::pair<const char*, std::string>> boxes = {
        {"a refused name's details",
         failure_box(ReceiveFailure(ReceiveFailureKind::name_refused,
                                    "The name " + wide + " is longer than the folder allows"),
                     "127.0.0.1", caption)
             .details},
        {"a part kept", failure_box(ReceiveFailure(ReceiveFailureKind::sender_went_away,
                                                   "The connection ended", part),
                                    "127.0.0.1", caption)
                            .text},
        {"a file there",
         existing_file_box({fs::path("/tmp") / path_from_utf8(latin), latin}, caption).text},
        {"a part found", part_found_box(part, caption).text},
        {"a name changed", name_changed_box(result, caption)->text},
    };
    for (const auto& [what, text] : boxes) {
        SCOPED_TRACE(what);
        EXPECT_LE(longest_word(text), kLongestWordInBox) << text;
        EXPECT_TRUE(is_utf8(text));
        // The ellipsis proves that the name was really cut, not left out of the text altogether.
        EXPECT_NE(text.find("\xE2\x80\xA6"), std::string::npos) << text;  // …
    }
    // The beginning of the name must follow its sentence directly. For the quoted Latin name the
    // next checks include the quotation marks, so both its first letters and its extension have to
    // survive the cut.
    EXPECT_NE(boxes[0].second.find("The name \xE6\x96\x87\xE6\x96\x87"), std::string::npos);
    EXPECT_NE(boxes[2].second.find("\"start"), std::string::npos) << boxes[2].second;
    EXPECT_NE(boxes[2].second.find("n.bin\""), std::string::npos) << boxes[2].second;
}

// The question about a part says what its record tells: from this sender,
// from another (named), from one it does not name, or left by a change on
// the sender, which may only be started over; each button stands for its
// own choice.
TEST(ReceiveTextsTest, APartFoundIsDescribedAsItsRecordSaysAndOffersWhatItMay) {
    struct Case {
        const char* what;
        FoundPart::Sender sender;
        bool left_by_change;
        std::string lead;
        std::vector<std::string> buttons;
        std::vector<PartChoice> choices;  // of each button in turn
    };
    const std::vector<std::string> three = {"Continue", "Start over", "Stop"};
    const std::vector<PartChoice> resumable = {PartChoice::resume, PartChoice::start_over,
                                               PartChoice::stop};
    // Each lead stops before the amounts, because only the start of the text is compared.
    const Case cases[] = {
        {"this sender", FoundPart::Sender::this_one, false,
         "A part of this file from this sender is in the folder: \"a.bin.part\", ", three,
         resumable},
        {"another sender", FoundPart::Sender::other, false,
         "A part of a file of this size from another sender (10.0.0.9:9925) is in the folder: "
         "\"a.bin.part\", ",
         three, resumable},
        {"no sender recorded", FoundPart::Sender::unknown, false,
         "A part of a file of this size, from a sender it does not name, is in the folder: "
         "\"a.bin.part\", ",
         three, resumable},
        {"left by a change",
         FoundPart::Sender::this_one,
         true,
         "A part of an older version of this file is in the folder: \"a.bin.part\", ",
         {"Start over", "Stop"},
         {PartChoice::start_over, PartChoice::stop}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        FoundPart part{.path = "a.bin.part", .length = 512, .size = 2048};
        part.sender = c.sender;
        // An address is recorded only for another sender, the one case whose text names it.
        part.recorded_sender = c.sender == FoundPart::Sender::other ? "10.0.0.9:9925" : "";
        part.left_by_change = c.left_by_change;
        const ReceiveBox box = part_found_box(part, "caption");
        EXPECT_TRUE(box.text.starts_with(c.lead)) << box.text;
        EXPECT_EQ(box.buttons, c.buttons);
        // The meaning of a button depends on the part: button 0 is resume when three are offered,
        // but start_over for a part left by a change. Hence part_choice_of needs the part as well
        // as the index. Escape has to mean stop in both layouts, and the default button must not.
        EXPECT_EQ(part_choice_of(part, box.escape_button), PartChoice::stop);
        EXPECT_NE(part_choice_of(part, box.default_button), PartChoice::stop);
        for (std::size_t button = 0; button < c.choices.size(); ++button) {
            EXPECT_EQ(part_choice_of(part, button), c.choices[button]) << button;
        }
    }
}

TEST(ReceiveStatesTest, EachStageEnablesItsControls) {
    // The defaults of ReceiveEnabled describe the ready stage, so the expectations below name only
    // what differs from it. Stopping differs from receiving in that cancel is off too, and done is
    // ready plus copy and open_folder.
    EXPECT_EQ(receive_enabled(ReceiveStage::ready), (ReceiveEnabled{}));
    EXPECT_EQ(receive_enabled(ReceiveStage::receiving),
              (ReceiveEnabled{.edits = false, .browse = false, .receive = false, .cancel = true}));
    EXPECT_EQ(receive_enabled(ReceiveStage::stopping),
              (ReceiveEnabled{.edits = false, .browse = false, .receive = false}));
    EXPECT_EQ(receive_enabled(ReceiveStage::done),
              (ReceiveEnabled{.copy = true, .open_folder = true}));
}

TEST(ReceiveStatesTest, TheFocusNeverLandsOnADisabledControl) {
    const ReceiveEnabled receiving = receive_enabled(ReceiveStage::receiving);
    const ReceiveEnabled ready = receive_enabled(ReceiveStage::ready);
    const ReceiveEnabled stopping = receive_enabled(ReceiveStage::stopping);
    // focus_after returns where the focus must go when its control is disabled in the new stage.
    // Receive and cancel hand it to each other, as one is enabled when the other is not; in the
    // stopping stage neither is, so it goes to the exit button.
    EXPECT_EQ(focus_after(kReceiveControls, ReceivePart::receive_button, receiving),
              ReceivePart::cancel_button);
    EXPECT_EQ(focus_after(kReceiveControls, ReceivePart::cancel_button, ready),
              ReceivePart::receive_button);
    EXPECT_EQ(focus_after(kReceiveControls, ReceivePart::host_box, receiving),
              ReceivePart::cancel_button);
    EXPECT_EQ(focus_after(kReceiveControls, ReceivePart::cancel_button, stopping),
              ReceivePart::exit_button);
    EXPECT_EQ(focus_after(kReceiveControls, ReceivePart::copy_button, ready),
              ReceivePart::open_folder_button == ReceivePart::copy_button
                  ? std::nullopt
                  : std::optional(ReceivePart::host_box));
    // No value means that the focus is to be left alone, either because its control stays enabled
    // or because no control of the window has it.
    EXPECT_EQ(focus_after(kReceiveControls, ReceivePart::exit_button, receiving), std::nullopt);
    EXPECT_EQ(focus_after(kReceiveControls, std::nullopt, receiving), std::nullopt);

    using Change = ControlChange<ReceivePart>;
    const auto changes = control_changes(kReceiveControls, receiving, ReceivePart::cancel_button);
    const auto focus_at = std::find(changes.begin(), changes.end(),
                                    Change{Change::Kind::focus, ReceivePart::cancel_button});
    // If the focus change were missing, focus_at would be the end and the comparisons in the loop
    // would have nothing to divide the list by.
    ASSERT_NE(focus_at, changes.end());
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        // The required order is enabling, then the focus, then disabling. The target must be
        // enabled before it can take the focus, and the old control must lose the focus before it
        // is disabled. Together the two checks also allow just one change that is neither, the
        // focus itself.
        EXPECT_EQ(it->kind == Change::Kind::enable, it < focus_at);
        EXPECT_EQ(it->kind == Change::Kind::disable, it > focus_at);
    }
}

// Opened together, the send and the receive window lie side by side.
TEST(ReceiveLayoutTest, TheWindowOpensRightOfTheSendWindowAndLevelWithIt) {
    // The widest border a system draws on either side of a client area.
    constexpr int kBorder = 8;
    // The last scale is 1.25, where lengths that are not multiples of 4 do not come out whole and
    // rounding plays a part.
    for (const LayoutScale scale : {LayoutScale{1, 1}, LayoutScale{2, 1}, LayoutScale{15, 12}}) {
        const PixelPoint place = receive_window_place(scale);
        // Two borders lie between the client areas' edges, the send window's own left and right
        // one. At 15/12 each grows from 8 to 10 pixels, which adds 20 to the scaled client width.
        // The send window's place itself is not scaled.
        EXPECT_GE(place.left, kSendDesignWindowPlace.left +
                                  scaled(kSendDesignClientSize.width, scale) +
                                  2 * scaled(kBorder, scale))
            << scale.actual << "/" << scale.designed;
        EXPECT_EQ(place.top, kSendDesignWindowPlace.top);
    }
}

TEST(ReceiveLayoutTest, NoControlsOverlapAndAllFitTheLeastClientArea) {
    for (const LayoutScale scale : {LayoutScale{1, 1}, LayoutScale{2, 1}, LayoutScale{15, 12}}) {
        const PixelSize minimum = receive_minimum_client_size(scale);
        const ReceivePlaces places = receive_layout(minimum, scale);
        // The places are indexed by the value of ReceivePart, so their order has to follow that
        // enumeration.
        const PixelRect& progress = places[static_cast<std::size_t>(ReceivePart::progress_bar)];
        EXPECT_LE(minimum.width, scaled(kReceiveDesignClientSize.width, scale));
        for (std::size_t i = 0; i < places.size(); ++i) {
            const PixelRect& a = places[i];
            EXPECT_LE(a.left + a.width, minimum.width) << i;
            // This relies on the enumeration's order as well: parts declared before progress_bar
            // are expected to end at or above its top edge.
            if (static_cast<ReceivePart>(i) < ReceivePart::progress_bar) {
                EXPECT_LE(a.top + a.height, progress.top) << i;  // the bar covers none
            }
            for (std::size_t j = i + 1; j < places.size(); ++j) {
                const PixelRect& b = places[j];
                // Two rectangles are apart if on either axis one ends where the other begins or
                // earlier. Touching edges are allowed: a left of 10 and a width of 20 do not
                // collide with a left of 30.
                const bool apart = a.left + a.width <= b.left || b.left + b.width <= a.left ||
                                   a.top + a.height <= b.top || b.top + b.height <= a.top;
                EXPECT_TRUE(apart) << i << " and " << j;
            }
        }
    }
}

}  // namespace
}  // namespace filesend
