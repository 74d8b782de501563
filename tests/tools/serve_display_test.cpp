/*
 * Checks the console side of the serving tool in three separate parts: what ConsoleDisplay hands
 * over in a snapshot, what ServePrinter writes for a run of snapshots, and the texts for sizes,
 * rates and durations. The printer test fills its DisplaySnapshot by hand, so it does not depend
 * on ConsoleDisplay. Times are passed to render as values, so no test sleeps. What the printer
 * writes goes to a stream in memory and is then searched as one string.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/status_texts.h"
#include "tools/common/byte_units.h"
#include "tools/serve/console_display.h"
#include "tools/serve/serve_printer.h"

namespace filesend {
namespace {

using Clock = ServePrinter::Clock;
using namespace std::chrono_literals;

// Collects what a printer writes.
class CapturedOutput {
public:
    // The stream keeps the addresses of buffer_ and size_ and writes to them on each flush and on
    // closing, so this object has to stay where it was built.
    CapturedOutput() : file_(open_memstream(&buffer_, &size_)) {}
    ~CapturedOutput() {
        // Closing comes first because it flushes and may still move the buffer; after that the
        // memory belongs to the caller and is released with free.
        std::fclose(file_);
        std::free(buffer_);
    }
    CapturedOutput(const CapturedOutput&) = delete;
    CapturedOutput& operator=(const CapturedOutput&) = delete;
    std::FILE* file() { return file_; }
    std::string text() {
        // buffer_ and size_ are only up to date after a flush.
        std::fflush(file_);
        return std::string(buffer_, size_);
    }

private:
    // Declared before file_ so that these initialisers run before open_memstream receives the
    // addresses.
    char* buffer_ = nullptr;
    std::size_t size_ = 0;
    std::FILE* file_;
};

std::size_t count_of(const std::string& text, const std::string& part) {
    std::size_t count = 0;
    // The search resumes one byte after each match, so overlapping matches count too: "aa" is
    // found twice in "aaa".
    for (std::size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

TEST(ConsoleDisplay, KeepsEveryFixedTextInOrderAndOnlyTheLatestPosition) {
    ConsoleDisplay display;
    auto show = [&display](std::string_view text, std::int32_t position) {
        display.on_change(DisplayState{std::string(text), 1000, position, true, 0});
    };
    show(kStatusPreparing, 0);
    show("当前传输位置0/大小1000", 500);
    show("当前传输位置500/大小1000", 1000);
    show(kStatusCancelled, 1000);
    show(kStatusCompleted, 1000);

    DisplaySnapshot snapshot;
    display.take_snapshot(snapshot);
    // Five changes went in and three come out as events; the two position lines between them are
    // left out.
    EXPECT_EQ(snapshot.events, (std::vector<std::string>{std::string(kStatusPreparing),
                                                         std::string(kStatusCancelled),
                                                         std::string(kStatusCompleted)}));
    EXPECT_EQ(snapshot.status, kStatusCompleted);
    EXPECT_EQ(snapshot.progress_position, 1000);

    show("当前传输位置500/大小1000", 1000);
    // The same snapshot object is filled again: the three events already taken must not come back,
    // and a position line shows up as the status alone.
    display.take_snapshot(snapshot);
    EXPECT_TRUE(snapshot.events.empty());
    EXPECT_EQ(snapshot.status, "当前传输位置500/大小1000");
}

TEST(ServePrinter, RedrawsOneLineOnATerminalAndPrintsPlainLinesOtherwise) {
    for (const bool terminal : {true, false}) {
        SCOPED_TRACE(terminal ? "terminal" : "plain");
        CapturedOutput out;
        // 2 * 1024 * 1024 is 2097152, the size written in the position texts below.
        ServePrinter printer(out.file(), terminal, 2 * 1024 * 1024);
        DisplaySnapshot snapshot;
        snapshot.progress_max = 2048;
        const Clock::time_point start = Clock::now();
        snapshot.events = {std::string(kStatusPreparing)};
        // Ten redraws within half a second, the position moving each time.
        for (int tick = 0; tick < 10; ++tick) {
            snapshot.status = "当前传输位置" + std::to_string(tick * 32768) + "/大小2097152";
            ++snapshot.status_version;
            snapshot.progress_position = tick * 100;
            printer.render(snapshot, 2, start + tick * 50ms);
            // Stands in for the next take_snapshot, which hands over no event twice; otherwise the
            // preparing line would be due on each of the ten renders.
            snapshot.events.clear();
        }
        // Two events reach a single render, which must print both in this order, and the client
        // count drops from 2 to 1 in the same call.
        snapshot.events = {std::string(kStatusCancelled), std::string(kStatusCompleted)};
        snapshot.status = std::string(kStatusCompleted);
        ++snapshot.status_version;
        snapshot.progress_position = 2048;
        printer.render(snapshot, 1, start + 600ms);
        printer.finish();

        const std::string text = out.text();
        EXPECT_EQ(count_of(text, "准备传输...\n"), 1u) << text;
        EXPECT_LT(text.find("传输取消...\n"), text.find("传输完成...\n")) << text;
        if (terminal) {
            // A carriage return and an erase to the end of the line precede each redraw, so ten
            // ticks give ten matches; the last render shows a fixed text instead.
            EXPECT_EQ(count_of(text, "\r\033[K当前传输位置"), 10u) << text;
            EXPECT_TRUE(text.find("2 clients") != std::string::npos) << text;
            EXPECT_EQ(text.back(), '\n');
        } else {
            EXPECT_EQ(text.find('\r'), std::string::npos) << text;
            // One position line for the whole half second, not one per redraw.
            EXPECT_EQ(count_of(text, "当前传输位置"), 1u) << text;
            EXPECT_TRUE(text.find("Clients connected: 2\n") != std::string::npos) << text;
            EXPECT_TRUE(text.find("Clients connected: 1\n") != std::string::npos) << text;
        }
    }
}

TEST(ByteUnits, FormatsSizesRatesAndDurations) {
    EXPECT_EQ(format_bytes(0), "0 B");
    EXPECT_EQ(format_bytes(1023), "1023 B");
    EXPECT_EQ(format_bytes(1536), "1.5 KiB");
    // The ten extra bytes vanish in rounding to one decimal.
    EXPECT_EQ(format_bytes(4294967296.0 + 10), "4.0 GiB");
    EXPECT_EQ(format_rate(100 * 1024 * 1024), "100.0 MiB/s");
    EXPECT_EQ(format_duration(7), "0:07");
    EXPECT_EQ(format_duration(754), "12:34");
    // 3723 is 3600 + 2 * 60 + 3; minutes are padded to two digits once there are hours.
    EXPECT_EQ(format_duration(3723), "1:02:03");
    EXPECT_EQ(format_duration(-1), "--:--");
}

}  // namespace
}  // namespace filesend
