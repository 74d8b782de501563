#include "tools/serve/serve_printer.h"

#include <cstdio>

#include "core/status_texts.h"
#include "tools/common/byte_units.h"

namespace filesend {

ServePrinter::ServePrinter(std::FILE* out, bool terminal, std::int64_t file_size)
    : out_(out), terminal_(terminal), file_size_(file_size) {}

std::string ServePrinter::progress_text(const DisplaySnapshot& snapshot, std::size_t clients,
                                        Clock::time_point now) {
    // Files of 2 GiB and more are shown scaled on the 32-bit bar: turn the
    // bar back into bytes.
    const double fraction =
        snapshot.progress_max > 0
            ? static_cast<double>(snapshot.progress_position) / snapshot.progress_max
            : 1.0;
    const double bytes = fraction * static_cast<double>(file_size_);
    const double rate = rate_.sample(static_cast<std::int64_t>(bytes), now);
    char percent[16];
    std::snprintf(percent, sizeof percent, "%3.0f%%", fraction * 100);
    return snapshot.status + "  " + format_bytes(bytes) + " / " +
           format_bytes(static_cast<double>(file_size_)) + "  " + percent + "  " +
           format_rate(rate) + "  " + std::to_string(clients) +
           (clients == 1 ? " client" : " clients");
}

void ServePrinter::print_event(const std::string& text) {
    if (line_drawn_) std::fputs("\r\033[K", out_);
    line_drawn_ = false;
    std::fprintf(out_, "%s\n", text.c_str());
    if (text == kStatusCompleted) {
        std::fputs("Transfer complete: the file has been released. Stop with Ctrl+C.\n", out_);
    }
}

void ServePrinter::render(const DisplaySnapshot& snapshot, std::size_t clients,
                          Clock::time_point now) {
    for (const std::string& event : snapshot.events) print_event(event);
    const bool status_changed = snapshot.status_version != printed_version_;
    printed_version_ = snapshot.status_version;
    const std::string progress = progress_text(snapshot, clients, now);
    if (terminal_) {
        std::fprintf(out_, "\r\033[K%s", progress.c_str());
        line_drawn_ = true;
    } else {
        if (clients != printed_clients_) {
            std::fprintf(out_, "Clients connected: %zu\n", clients);
        }
        if (status_changed) position_pending_ = is_position_text(snapshot.status);
        if (position_pending_ && now - last_plain_progress_ >= kPlainProgressInterval) {
            std::fprintf(out_, "%s\n", progress.c_str());
            last_plain_progress_ = now;
            position_pending_ = false;
        }
    }
    printed_clients_ = clients;
    std::fflush(out_);
}

void ServePrinter::finish() {
    if (line_drawn_) std::fputc('\n', out_);
    line_drawn_ = false;
    std::fflush(out_);
}

}  // namespace filesend
