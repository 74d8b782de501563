/*
 * Tests how transfer events and per-receiver figures are gathered into snapshots and how those
 * snapshots are drawn, both on a terminal and into a redirected file. Some tests call
 * ConsoleDisplay and take a snapshot; others fill a DisplaySnapshot by hand and pass it to
 * ServePrinter::render. Printed bytes go through CapturedOutput and are read back as raw text or,
 * through terminal_lines, as lines. Time is simulated by moving the snapshot's taken_at between
 * renders, so intervals and rates are checked without sleeping.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "core/status_texts.h"
#include "tests/support/temp_dir.h"
#include "tools/common/terminal_text.h"
#include "tools/serve/console_display.h"
#include "tools/serve/serve_printer.h"

namespace filesend {
namespace {

using namespace std::chrono_literals;

// Collects what a printer writes, in a file as a redirected output would.
class CapturedOutput {
public:
    // Binary mode keeps the bytes as written: on Windows, text mode would turn LF into CR LF,
    // which would break the check that redirected output holds no CR.
    CapturedOutput()
        : path_(dir_.path() / "output"), file_(std::fopen(path_.string().c_str(), "w+b")) {}
    // The body runs before the members are destroyed, so the stream is closed before dir_ goes
    // away.
    ~CapturedOutput() { std::fclose(file_); }
    // A copy would hold the same FILE* and close it a second time.
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;
    std::FILE* file() { return file_; }
    // Returns everything written so far. The flush is needed because the file is read back through
    // its path, past the stream's buffer; the stream stays open, so a test can render again and
    // compare sizes.
    std::string text() {
        std::fflush(file_);
        return test_support::read_file(path_);
    }

private:
    // Declared first because members are initialised in this order: path_ is built from dir_, and
    // file_ is opened from path_.
    test_support::TempDir dir_;
    std::filesystem::path path_;
    std::FILE* file_;
};

// The search resumes one byte after each match's start, so overlapping matches count too: "aa" is
// found twice in "aaa".
std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// The lines a terminal shows from the output: CR and the cursor-moving
// sequences start a line afresh, LF ends one.
std::vector<std::string> terminal_lines(const std::string& output) {
    // Starts with one empty line so that back() is valid from the first byte. Output ending in LF
    // therefore leaves an empty last entry: "a\n" gives "a" and "".
    std::vector<std::string> lines(1);
    for (std::size_t at = 0; at < output.size(); ++at) {
        const char byte = output[at];
        if (byte == '\033') {
            // A sequence is taken to run up to the first of these letters, so "\033[2K" ends at
            // its K. One with another final letter would swallow the text after it, so this list
            // has to cover what the printer emits.
            const std::size_t end = output.find_first_of("ABCDHJK", at);
            if (end == std::string::npos) break;
            at = end;
            // Only the line being collected is dropped. Lines already ended by LF stay, even when
            // the cursor moves up over them, so the result holds successive drawings, oldest
            // first.
            lines.back().clear();
        } else if (byte == '\r') {
            lines.back().clear();
        } else if (byte == '\n') {
            lines.emplace_back();
        } else {
            lines.back() += byte;
        }
    }
    return lines;
}

DisplayEvent event(std::string_view text) { return {WallClock::now(), std::string(text)}; }

TEST(ConsoleDisplay, KeepsEveryEventInOrderAndOnlyTheLatestPosition) {
    ConsoleDisplay display;
    // Feeds one status change; the position passed here is what the snapshot later reports as
    // progress_position.
    auto show = [&display](std::string_view text, StatusKind kind, std::int32_t position) {
        display.on_change(DisplayState{std::string(text), kind, 1000, position, true, 0});
    };
    show(kStatusPreparing, StatusKind::preparing, 0);
    display.receiver_connected(7, "127.0.0.1:40001");
    display.receiver_answered(7, Request::begin);
    // The kind, not the text, tells a position from an event.
    show("当前传输位置0/大小1000", StatusKind::position, 500);
    display.receiver_answered(7, Request::chunk);
    show("position 500 of 1000", StatusKind::position, 1000);
    display.receiver_answered(7, Request::chunk);
    show(kStatusCancelled, StatusKind::cancelled, 1000);
    show(kStatusCancelled, StatusKind::cancelled, 1000);  // the same text again is no new event
    show(kStatusCompleted, StatusKind::complete, 1000);
    display.receiver_connected(8, "127.0.0.1:40002");

    DisplaySnapshot snapshot;
    // Five events remain from eleven calls: the two positions, the three answered requests and the
    // repeated cancel text add none.
    display.take_snapshot(snapshot);
    std::vector<std::string> texts;
    for (const DisplayEvent& e : snapshot.events) texts.push_back(e.text);
    ASSERT_EQ(texts.size(), 5u);
    EXPECT_EQ(texts[0], kStatusPreparing);
    EXPECT_EQ(texts[1], "127.0.0.1:40001 connected");
    EXPECT_EQ(texts[2], kStatusCancelled);
    EXPECT_EQ(texts[3], kStatusCompleted);
    EXPECT_EQ(texts[4], "127.0.0.1:40002 connected");
    EXPECT_EQ(snapshot.status, kStatusCompleted);
    EXPECT_EQ(snapshot.status_kind, StatusKind::complete);
    EXPECT_EQ(snapshot.progress_position, 1000);
    ASSERT_EQ(snapshot.receivers.size(), 2u);
    // The begin request is not counted, only the two chunk requests.
    EXPECT_EQ(snapshot.receivers[0].chunks, 2);

    display.receiver_answered(7, Request::end);
    // True is expected for an END without a reason, false for the receiver that ended with an
    // error text.
    EXPECT_TRUE(display.receiver_ended(7, 1013, ""));
    EXPECT_FALSE(display.receiver_ended(8, 0, "Socket Error # 10054\r\nConnection reset by peer."));
    display.take_snapshot(snapshot);
    // Taking the first snapshot emptied the pending events, so only the two endings are here.
    ASSERT_EQ(snapshot.events.size(), 2u);
    EXPECT_TRUE(snapshot.events[0].text.starts_with("127.0.0.1:40001 ended with END, sent 1013 B"))
        << snapshot.events[0].text;
    // The reason is put on one line: its CR LF becomes a single space and its final full stop is
    // dropped before the byte count follows.
    EXPECT_TRUE(snapshot.events[1].text.starts_with(
        "127.0.0.1:40002 failed: Socket Error # 10054 Connection reset by peer, sent 0 B"))
        << snapshot.events[1].text;
    EXPECT_TRUE(snapshot.receivers.empty());
    EXPECT_EQ(snapshot.bytes_sent, 1013u);
}

// Two receivers at different points of the file: each line shows that
// receiver's own percent, bytes and rate, whichever asked last.
TEST(ServePrinter, ShowsEachReceiversOwnFigures) {
    constexpr std::int64_t kMiB = 1024 * 1024;
    ConsoleDisplay display;
    display.receiver_connected(7, "127.0.0.1:40001");
    display.receiver_connected(8, "127.0.0.1:40002");
    display.on_change(
        DisplayState{"当前传输位置0/大小4194304", StatusKind::position, 4096, 0, true});
    CapturedOutput out;
    ServePrinter printer(out.file(), true, 4 * kMiB);
    DisplaySnapshot snapshot;
    display.take_snapshot(snapshot);
    // This first drawing is the baseline for the rates, which come from the bytes sent between two
    // renders.
    printer.render(snapshot, 200);

    // A second later the first has sent the whole file, the second a quarter
    // of it, and the second asked last.
    display.receiver_sent(7, 4 * kMiB, 4 * kMiB);
    display.receiver_sent(8, kMiB, kMiB);
    // The shared position is the second receiver's, about 24% of the file. Were it used for every
    // line, the first receiver would not show 100%.
    display.on_change(
        DisplayState{"当前传输位置1015808/大小4194304", StatusKind::position, 4096, 1024, true});
    const SteadyClock::time_point first_taken = snapshot.taken_at;
    display.take_snapshot(snapshot);
    // Replaces the real time of the snapshot with exactly one second after the first, so 4 MiB and
    // 1 MiB sent give exactly 4.0 and 1.0 MiB/s.
    snapshot.taken_at = first_taken + 1s;
    printer.render(snapshot, 200);

    const std::vector<std::string> lines = terminal_lines(out.text());
    // The last match wins because the lines also hold the earlier drawing. An address that is not
    // found gives an empty string, which fails the checks below.
    const auto line_of = [&](std::string_view address) {
        std::string found;
        for (const std::string& line : lines) {
            if (line.find(address) != std::string::npos) found = line;
        }
        return found;
    };
    const std::string first = line_of("127.0.0.1:40001");
    const std::string second = line_of("127.0.0.1:40002");
    EXPECT_NE(first.find("100%  4.0 MiB / 4.0 MiB  4.0 MiB/s"), std::string::npos) << first;
    // The leading space is part of the check: percents are padded to the width of "100%" so that
    // the columns line up.
    EXPECT_NE(second.find(" 25%  1.0 MiB / 4.0 MiB  1.0 MiB/s"), std::string::npos) << second;
    // The summary line adds the receivers' rates, 4.0 + 1.0 MiB/s, and then shows the shared
    // status text.
    const std::string total = line_of("2 receivers");
    EXPECT_NE(total.find("2 receivers  5.0 MiB/s  当前传输位置1015808"), std::string::npos)
        << out.text();
}

TEST(ConsoleDisplay, SaysHowEachReceiverEnded) {
    struct Row {
        const char* name;
        std::optional<Request> last_request;
        const char* reason;
        const char* says;
    };
    // A reason outranks the last request, so a failure after END still reads as failed. Without a
    // reason, only END and CANCEL are named; a chunk or no request at all reads as a closed
    // connection.
    const Row rows[] = {
        {"END", Request::end, "", "ended with END"},
        {"CANCEL", Request::cancel, "", "ended with CANCEL"},
        {"closed after a chunk", Request::chunk, "", "closed the connection"},
        {"closed before any line", std::nullopt, "", "closed the connection"},
        {"failure after END", Request::end, "Max line length exceeded.",
         "failed: Max line length exceeded"},
        {"socket error", Request::chunk, "Socket Error # 10054\r\nConnection reset by peer.",
         "failed: Socket Error # 10054 Connection reset by peer"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(ending_text(row.last_request, row.reason), row.says);
    }
}

TEST(ConsoleDisplay, KeepsTheLatestEventsWhenNobodyTakesThem) {
    ConsoleDisplay display;
    const std::size_t extra = 10;
    for (std::size_t i = 0; i < ConsoleDisplay::kMaxPendingEvents + extra; ++i) {
        display.add_event("event " + std::to_string(i));
    }
    DisplaySnapshot snapshot;
    display.take_snapshot(snapshot);
    ASSERT_EQ(snapshot.events.size(), ConsoleDisplay::kMaxPendingEvents);
    // The oldest events make room: with 10 too many, "event 0" to "event 9" are dropped and
    // counted, and "event 10" comes first.
    EXPECT_EQ(snapshot.dropped_events, extra);
    EXPECT_EQ(snapshot.events.front().text, "event " + std::to_string(extra));
    // Taking a snapshot also resets the count, so each loss is reported once.
    display.take_snapshot(snapshot);
    EXPECT_EQ(snapshot.dropped_events, 0u);
}

// A display with two receivers, long addresses and the Chinese status texts,
// drawn through a transfer.
std::string draw_transfer(ServePrinter& printer, CapturedOutput& out, int columns) {
    DisplaySnapshot snapshot;
    snapshot.progress_max = 2048;
    snapshot.taken_at = SteadyClock::now();
    snapshot.taken_at_wall = WallClock::now();
    snapshot.events = {event(kStatusPreparing), event("255.255.255.255:65535 connected"),
                       event("255.255.255.254:65534 connected")};
    snapshot.receivers = {{"255.255.255.255:65535", snapshot.taken_at, 0, Request::begin},
                          {"255.255.255.254:65534", snapshot.taken_at, 0, Request::begin}};
    for (int tick = 0; tick < 10; ++tick) {
        snapshot.status = "当前传输位置" + std::to_string(tick * 32768) + "/大小2097152000";
        snapshot.status_kind = StatusKind::position;
        snapshot.progress_position = tick * 100;
        snapshot.receivers[0].chunks = tick * 1000;
        snapshot.taken_at += 100ms;
        printer.render(snapshot, columns);
        // The events were printed by the first render; left in this hand-made snapshot they would
        // be handed over again on every tick.
        snapshot.events.clear();
    }
    // The second event is over 100 characters long, so it has to be cut even at 80 columns.
    snapshot.events = {event(kStatusCompleted),
                       event("255.255.255.255:65535 ended with END, sent 288.0 KiB in 0:01 "
                             "(288.0 KiB/s) and a long tail to pass any width")};
    // One receiver fewer makes the last drawing shorter than the one it replaces.
    snapshot.receivers.erase(snapshot.receivers.begin());
    snapshot.status = std::string(kStatusCompleted);
    snapshot.taken_at += 100ms;
    printer.render(snapshot, columns);
    return out.text();
}

TEST(ServePrinter, NeverWritesALineWiderThanTheTerminal) {
    // 7 columns is narrower than a single address, so even the shortest parts have to be cut.
    for (const int columns : {80, 40, 7}) {
        SCOPED_TRACE(columns);
        CapturedOutput out;
        ServePrinter printer(out.file(), true, 2097152000);
        const std::string text = draw_transfer(printer, out, columns);
        for (const std::string& line : terminal_lines(text)) {
            // Width is measured in columns, not bytes: a Chinese character takes three bytes in
            // UTF-8 but two columns.
            EXPECT_LE(text_columns(line), columns) << line;
            // Cut on character boundaries: nothing in it shows as '?'.
            EXPECT_EQ(fit_to_columns(line, columns), line);
        }
        if (columns < 40) continue;  // too narrow for the texts themselves
        // The text appears only as an event, never as the status, so a count of one shows that
        // redraws do not repeat past events.
        EXPECT_EQ(count_of(text, "准备传输..."), 1u) << text;
        EXPECT_LT(text.find("准备传输..."), text.find("传输完成...")) << text;
    }
}

TEST(ServePrinter, RedrawsTheTerminalOnlyWhenItsTextChanges) {
    CapturedOutput out;
    ServePrinter printer(out.file(), true, 1000);
    DisplaySnapshot snapshot;
    snapshot.status = std::string(kStatusPreparing);
    snapshot.taken_at = SteadyClock::now();
    printer.render(snapshot, 80);
    const std::size_t first = out.text().size();
    ASSERT_GT(first, 0u);
    snapshot.taken_at += 1s;
    printer.render(snapshot, 80);
    // There are no receivers and the status is unchanged, so a second passing alone must not add a
    // single byte.
    EXPECT_EQ(out.text().size(), first) << out.text();
    // A narrower terminal is drawn again.
    printer.render(snapshot, 30);
    EXPECT_GT(out.text().size(), first);
}

TEST(ServePrinter, WritesTimestampedLinesInOrderAndThePositionOnceASecond) {
    CapturedOutput out;
    ServePrinter printer(out.file(), false, 2 * 1024 * 1024);
    DisplaySnapshot snapshot;
    snapshot.progress_max = 2048;
    snapshot.taken_at = SteadyClock::now();
    snapshot.taken_at_wall = WallClock::now();
    snapshot.events = {event(kStatusPreparing), event("127.0.0.1:40001 connected")};
    // Ten positions within 900 ms, then the receiver's END a moment later.
    for (int tick = 0; tick < 10; ++tick) {
        snapshot.status = "当前传输位置" + std::to_string(tick * 32768) + "/大小2097152";
        snapshot.status_kind = StatusKind::position;
        snapshot.progress_position = tick * 100;
        printer.render(snapshot, 0);
        snapshot.events.clear();
        snapshot.taken_at += 100ms;
    }
    snapshot.events = {event(kStatusCompleted), event("Stopping: waiting for the connections")};
    snapshot.status = std::string(kStatusCompleted);
    snapshot.status_kind = StatusKind::complete;
    snapshot.closed = true;
    // The clock now stands 1000 ms after the first position, but the status has become the
    // completed text, so no second position line is due.
    printer.render(snapshot, 0);

    const std::string text = out.text();
    EXPECT_EQ(text.find('\r'), std::string::npos) << text;
    EXPECT_EQ(text.find('\033'), std::string::npos) << text;
    // The first position at once; the later ones were overtaken by the END's text.
    EXPECT_EQ(count_of(text, "当前传输位置"), 1u) << text;
    // The completed text arrives both as an event and as the status, yet it must be written once.
    EXPECT_EQ(count_of(text, "传输完成..."), 1u) << text;
    const std::vector<std::string> order{"准备传输...", "connected", "当前传输位置", "传输完成...",
                                         "Stopping"};
    std::size_t at = 0;
    for (const std::string& part : order) {
        const std::size_t found = text.find(part, at);
        EXPECT_NE(found, std::string::npos) << part << " in order in\n" << text;
        // The next search starts at this match, which enforces the order. After a miss the old
        // place is kept, so the remaining parts are still checked.
        if (found != std::string::npos) at = found;
    }
    std::size_t lines = 0;
    for (std::size_t start = 0, end = 0; (end = text.find('\n', start)) != std::string::npos;
         start = end + 1, ++lines) {
        // "2026-12-15 10:40:17 " before every line.
        const std::string line = text.substr(start, end - start);
        // An ASSERT, because the indexes below need at least 20 characters; being longer than 20
        // also means there is text after the timestamp.
        ASSERT_GT(line.size(), 20u) << line;
        EXPECT_EQ(line[4], '-') << line;
        EXPECT_EQ(line[13], ':') << line;
        EXPECT_EQ(line[19], ' ') << line;
    }
    // Two opening events, one position and two closing events. Only lines ended by LF are counted.
    EXPECT_EQ(lines, 5u) << text;
}

// Listener threads of a restart may tell their counts out of order.
TEST(ConsoleDisplay, KeepsTheHighestCountOfRefusedReceivers) {
    ConsoleDisplay display;
    DisplaySnapshot snapshot;
    // The largest count wins, neither the last one told (4) nor the sum (11).
    for (const std::uint64_t refused : {2, 5, 4}) display.receivers_refused(refused);
    display.take_snapshot(snapshot);
    EXPECT_EQ(snapshot.refused, 5u);
}

// A flood of receivers refused at accept is told as a count: at once the
// first time, then at most once a second, and what is left at the close.
TEST(ServePrinter, TellsRefusedReceiversAsACountAtMostOnceASecond) {
    for (const bool terminal : {false, true}) {
        SCOPED_TRACE(terminal ? "terminal" : "file");
        CapturedOutput out;
        ServePrinter printer(out.file(), terminal, 1000);
        DisplaySnapshot snapshot;
        snapshot.taken_at = SteadyClock::now();
        snapshot.taken_at_wall = WallClock::now();
        const SteadyClock::time_point start = snapshot.taken_at;
        printer.render(snapshot, 80);
        // With nothing refused there is nothing to wake up for, which is expressed as the largest
        // time point.
        EXPECT_EQ(printer.next_due(), SteadyClock::time_point::max());
        // 1, then 2 to 10 every 100 ms, then a second after the first line.
        for (std::uint64_t refused = 1; refused <= 10; ++refused) {
            snapshot.refused = refused;
            printer.render(snapshot, 80);
            snapshot.taken_at += 100ms;
        }
        EXPECT_EQ(count_of(out.text(), "Refused "), 1u) << out.text();
        // The count of 1 was written at the start; 2 to 10 came 100 to 900 ms later and are held
        // back. The due time runs from the line written, not from the latest increase.
        EXPECT_EQ(printer.next_due(), start + ServePrinter::kRefusedInterval);
        snapshot.taken_at = printer.next_due();
        printer.render(snapshot, 80);
        snapshot.refused = 11;
        snapshot.taken_at += 10ms;
        // Only 10 ms after the previous line the count of 11 would normally wait; closing writes
        // it at once, since no later render would.
        snapshot.closed = true;
        printer.render(snapshot, 80);

        const std::string text = out.text();
        EXPECT_EQ(count_of(text, "Refused "), 3u) << text;
        EXPECT_EQ(count_of(text, "Refused 1 receiver not on the allow list so far\n"), 1u) << text;
        EXPECT_EQ(count_of(text, "Refused 10 receivers not on the allow list so far\n"), 1u)
            << text;
        EXPECT_EQ(count_of(text, "Refused 11 receivers not on the allow list so far\n"), 1u)
            << text;
    }
}

}  // namespace
}  // namespace filesend
