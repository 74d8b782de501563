#pragma once
// Prints the serve program's display: every status text other than the
// per-chunk position text on a line of its own, and the progress (bytes,
// percentage, rate, clients) either as one line redrawn in place on a
// terminal, or, into a file or pipe, as plain lines at most once a second.

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <string>

#include "tools/serve/console_display.h"
#include "tools/common/rate_meter.h"

namespace filesend {

class ServePrinter {
public:
    using Clock = std::chrono::steady_clock;
    static constexpr std::chrono::seconds kPlainProgressInterval{1};

    ServePrinter(std::FILE* out, bool terminal, std::int64_t file_size);

    void render(const DisplaySnapshot& snapshot, std::size_t clients, Clock::time_point now);
    // Ends the redrawn line so that what follows starts on a fresh one.
    void finish();

private:
    std::string progress_text(const DisplaySnapshot& snapshot, std::size_t clients,
                              Clock::time_point now);
    void print_event(const std::string& text);

    std::FILE* out_;
    bool terminal_;
    std::int64_t file_size_;
    RateMeter rate_;
    bool line_drawn_ = false;
    std::uint64_t printed_version_ = 0;
    std::size_t printed_clients_ = 0;
    bool position_pending_ = false;
    Clock::time_point last_plain_progress_{};
};

}  // namespace filesend
