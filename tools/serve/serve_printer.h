#pragma once
// Prints snapshots of the serve program's display. On a terminal: the
// events scroll, and below them one line per receiver being served and a
// total line are drawn again in place, only when their text changed, each
// cut to the terminal's width. Into a file or pipe: one timestamped line per
// event, and the position at most once a second.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <map>
#include <string>
#include <vector>

#include "tools/common/rate_meter.h"
#include "tools/serve/console_display.h"

namespace filesend {

class ServePrinter {
public:
    static constexpr std::chrono::seconds kPlainPositionInterval{1};
    // How often a terminal's rate is brought up to date while nothing changes.
    static constexpr std::chrono::seconds kRateRefreshInterval{1};
    // Receivers refused at accept are told as a count, one line at most this
    // often however fast they come.
    static constexpr std::chrono::seconds kRefusedInterval{1};

    // file_size: the size offered at the start; the snapshots tell the
    // size of each version offered after it.
    ServePrinter(std::FILE* out, bool terminal, std::int64_t file_size);

    // `columns` is the terminal's width; without a terminal it is not used.
    void render(const DisplaySnapshot& snapshot, int columns);
    // When a render is due although nothing changed; max() when none is.
    SteadyClock::time_point next_due() const;
    // True once a write failed (nobody reads any more, the disk is full):
    // nothing is written after that.
    bool output_lost() const { return output_lost_; }

private:
    std::vector<std::string> live_lines(const DisplaySnapshot& snapshot);
    static std::string figures_text(std::int64_t reached, std::int64_t file_size, double rate);
    void render_on_terminal(const DisplaySnapshot& snapshot, int columns);
    void render_plain(const DisplaySnapshot& snapshot);
    // The line that tells a count of refused receivers not told yet, when
    // its time has come; empty otherwise.
    std::string refused_line(const DisplaySnapshot& snapshot);
    void write(const std::string& text);

    std::FILE* out_;
    bool terminal_;
    std::int64_t file_size_;  // of the version offered last
    // Each receiver's own meter, by its id.
    std::map<std::uint64_t, RateMeter> receiver_rates_;
    double last_rate_ = 0;
    SteadyClock::time_point last_render_{};
    // Terminal: what stands below the events now.
    std::vector<std::string> drawn_lines_;
    // Plain: the position text waiting for its second to come round.
    std::string printed_position_;
    SteadyClock::time_point last_position_at_{};
    bool position_pending_ = false;
    std::uint64_t latest_refused_ = 0;
    std::uint64_t told_refused_ = 0;
    SteadyClock::time_point told_refused_at_{};
    bool output_lost_ = false;
};

// "2026-12-15 10:40:17" in local time.
std::string timestamp_text(WallClock::time_point at);

}  // namespace filesend
