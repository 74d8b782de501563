/*
 * Draws the bar by rewriting one terminal line. update limits how often that happens, finish
 * always draws, and drawn_ records whether the line still needs its end.
 */
#include "tools/fetch/fetch_progress.h"

#include <string>

#include "tools/common/byte_units.h"

namespace filesend {
namespace {

constexpr int kBarWidth = 24;

}  // namespace

FetchProgress::FetchProgress(std::FILE* out, bool enabled, std::int64_t size)
    : out_(out), enabled_(enabled), size_(size) {}

FetchProgress::~FetchProgress() {
    if (drawn_) std::fputc('\n', out_);
}

void FetchProgress::update(std::int64_t done) {
    if (!enabled_) return;
    const Clock::time_point now = Clock::now();
    // The first call always draws, as there is no earlier drawing to wait for.
    if (drawn_ && now - last_draw_ < kRedrawInterval) return;
    draw(done, now);
}

void FetchProgress::finish(std::int64_t done) {
    if (!enabled_) return;
    draw(done, Clock::now());
    std::fputc('\n', out_);
    std::fflush(out_);
    // Keeps the destructor from ending the line a second time.
    drawn_ = false;
}

void FetchProgress::draw(std::int64_t done, Clock::time_point now) {
    // An empty file counts as complete, which also avoids dividing by zero.
    const double fraction =
        size_ > 0 ? static_cast<double>(done) / static_cast<double>(size_) : 1.0;
    const double rate = rate_.sample(done, now);
    const double left = rate > 0 ? static_cast<double>(size_ - done) / rate : -1;
    // Half done gives 12 '#' and 12 '.'. The subtraction is unsigned, so done must not exceed
    // size_.
    const auto filled = static_cast<std::size_t>(fraction * kBarWidth);
    const std::string bar = std::string(filled, '#') + std::string(kBarWidth - filled, '.');
    std::fprintf(out_, "\r\033[K[%s] %3.0f%%  %s / %s  %s  %s left", bar.c_str(), fraction * 100,
                 format_bytes(static_cast<double>(done)).c_str(),
                 format_bytes(static_cast<double>(size_)).c_str(), format_rate(rate).c_str(),
                 format_duration(left).c_str());
    std::fflush(out_);
    last_draw_ = now;
    drawn_ = true;
}

}  // namespace filesend
