#include "tools/serve/serve_printer.h"

#include <algorithm>
#include <ctime>
#include <map>
#include <utility>

#include "tools/common/byte_units.h"
#include "tools/common/terminal_stream.h"
#include "tools/common/terminal_text.h"

namespace filesend {
namespace {

std::string receivers_text(std::size_t count) {
    return std::to_string(count) + (count == 1 ? " receiver" : " receivers");
}

std::string percent_text(double fraction) {
    char text[16];
    std::snprintf(text, sizeof text, "%3.0f%%", fraction * 100);
    return text;
}

std::string refused_text(std::uint64_t count) {
    return "Refused " + std::to_string(count) + (count == 1 ? " receiver" : " receivers") +
           " not on the allow list so far";
}

std::string dropped_text(std::size_t count) {
    return "(" + std::to_string(count) + " earlier events could not be shown)";
}

}  // namespace

std::string timestamp_text(WallClock::time_point at) {
    const std::time_t seconds = WallClock::to_time_t(at);
    const std::tm local = local_time(seconds);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M:%S", &local);
    return text;
}

ServePrinter::ServePrinter(std::FILE* out, bool terminal, std::int64_t file_size)
    : out_(out), terminal_(terminal), file_size_(file_size) {}

// One line per receiver with its own figures, then the total: the status
// text last, since a narrow terminal cuts from the end. Each receiver's
// percent and rate are its own: the shared bar follows whichever receiver
// asked last. A lone receiver's figures lead the total line too, which is
// the one line a file or pipe gets.
std::vector<std::string> ServePrinter::live_lines(const DisplaySnapshot& snapshot) {
    std::vector<std::string> lines;
    std::map<std::uint64_t, RateMeter> rates;
    double total_rate = 0;
    std::string lone_figures;
    if (snapshot.file_size > 0) file_size_ = snapshot.file_size;
    for (const ReceiverLine& receiver : snapshot.receivers) {
        const std::chrono::duration<double> took = snapshot.taken_at - receiver.since;
        RateMeter& meter = rates[receiver.id];
        if (const auto known = receiver_rates_.find(receiver.id); known != receiver_rates_.end()) {
            meter = std::move(known->second);
        }
        const double rate = meter.sample(receiver.bytes, snapshot.taken_at);
        total_rate += rate;
        // A receiver's percent is of the version it receives, which a
        // change of the file may have replaced with one of another size.
        const std::int64_t size = receiver.file_size > 0 ? receiver.file_size : file_size_;
        lone_figures = figures_text(receiver.reached, size, rate);
        lines.push_back(
            "  " + receiver.address + "  " + lone_figures + "  " + std::to_string(receiver.chunks) +
            (receiver.chunks == 1 ? " chunk  " : " chunks  ") + format_duration(took.count()));
    }
    // Receivers that left take their meters with them.
    receiver_rates_ = std::move(rates);
    last_rate_ = total_rate;
    const std::string total_figures =
        snapshot.receivers.size() == 1 ? lone_figures : format_rate(total_rate);
    lines.push_back(receivers_text(snapshot.receivers.size()) + "  " + total_figures + "  " +
                    snapshot.status);
    return lines;
}

// "37%  1.1 MiB / 3.0 MiB  12.0 MiB/s": how far one receiver got, and how fast.
std::string ServePrinter::figures_text(std::int64_t reached, std::int64_t file_size, double rate) {
    const double fraction =
        file_size > 0 ? static_cast<double>(reached) / static_cast<double>(file_size) : 1.0;
    return percent_text(fraction) + "  " + format_bytes(static_cast<double>(reached)) + " / " +
           format_bytes(static_cast<double>(file_size)) + "  " + format_rate(rate);
}

void ServePrinter::render(const DisplaySnapshot& snapshot, int columns) {
    if (terminal_) {
        render_on_terminal(snapshot, columns);
    } else {
        render_plain(snapshot);
    }
    last_render_ = snapshot.taken_at;
}

std::string ServePrinter::refused_line(const DisplaySnapshot& snapshot) {
    latest_refused_ = snapshot.refused;
    if (snapshot.refused == told_refused_) return {};
    if (told_refused_ != 0 && snapshot.taken_at - told_refused_at_ < kRefusedInterval &&
        !snapshot.closed) {
        return {};
    }
    told_refused_ = snapshot.refused;
    told_refused_at_ = snapshot.taken_at;
    return refused_text(snapshot.refused);
}

SteadyClock::time_point ServePrinter::next_due() const {
    // A count that came within the interval of the last one told is told
    // once the interval is over, even if nothing else changes.
    const SteadyClock::time_point refused_due = latest_refused_ != told_refused_
                                                    ? told_refused_at_ + kRefusedInterval
                                                    : SteadyClock::time_point::max();
    if (terminal_ && last_rate_ > 0) {
        return std::min(refused_due, last_render_ + kRateRefreshInterval);
    }
    if (!terminal_ && position_pending_) {
        return std::min(refused_due, last_position_at_ + kPlainPositionInterval);
    }
    return refused_due;
}

void ServePrinter::render_on_terminal(const DisplaySnapshot& snapshot, int columns) {
    // One column spare: a line that fills the last column leaves some
    // terminals waiting to wrap, and the next redraw would land a line low.
    const int width = std::max(columns - 1, 1);
    std::vector<std::string> lines = live_lines(snapshot);
    for (std::string& line : lines) line = fit_to_columns(line, width);
    const std::string refused = refused_line(snapshot);
    if (snapshot.events.empty() && snapshot.dropped_events == 0 && refused.empty() &&
        lines == drawn_lines_) {
        return;
    }

    std::string text;
    if (!drawn_lines_.empty()) text += "\r\033[" + std::to_string(drawn_lines_.size()) + "A";
    text += "\r\033[J";
    if (snapshot.dropped_events > 0) {
        text += fit_to_columns(dropped_text(snapshot.dropped_events), width) + "\n";
    }
    for (const DisplayEvent& event : snapshot.events) {
        text += fit_to_columns(timestamp_text(event.at).substr(11) + " " + event.text, width);
        text += '\n';
    }
    if (!refused.empty()) {
        text += fit_to_columns(timestamp_text(snapshot.taken_at_wall).substr(11) + " " + refused,
                               width) +
                "\n";
    }
    for (const std::string& line : lines) text += line + '\n';
    drawn_lines_ = std::move(lines);
    write(text);
}

void ServePrinter::render_plain(const DisplaySnapshot& snapshot) {
    std::string text;
    if (snapshot.dropped_events > 0) {
        text += timestamp_text(snapshot.taken_at_wall) + " " +
                dropped_text(snapshot.dropped_events) + "\n";
    }
    for (const DisplayEvent& event : snapshot.events) {
        text += timestamp_text(event.at) + " " + fit_to_columns(event.text, 1 << 20) + "\n";
    }
    if (const std::string refused = refused_line(snapshot); !refused.empty()) {
        text += timestamp_text(snapshot.taken_at_wall) + " " + refused + "\n";
    }
    // A position overtaken by another status text is no longer worth a line.
    position_pending_ = snapshot.status_kind == StatusKind::position &&
                        (position_pending_ || snapshot.status != printed_position_);
    if (position_pending_ &&
        (snapshot.taken_at - last_position_at_ >= kPlainPositionInterval || snapshot.closed)) {
        const std::vector<std::string> lines = live_lines(snapshot);
        text += timestamp_text(snapshot.taken_at_wall) + " " + lines.back() + "\n";
        printed_position_ = snapshot.status;
        last_position_at_ = snapshot.taken_at;
        position_pending_ = false;
    }
    if (!text.empty()) write(text);
}

void ServePrinter::write(const std::string& text) {
    if (output_lost_) return;
    if (!write_text(out_, text)) output_lost_ = true;
}

}  // namespace filesend
