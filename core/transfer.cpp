#include "core/transfer.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "core/errors.h"
#include "core/status_texts.h"

namespace filesend {
namespace {

int progress_shift_for(std::int64_t size) {
    int shift = 0;
    while ((size >> shift) > std::numeric_limits<std::int32_t>::max()) ++shift;
    return shift;
}

[[noreturn]] void throw_no_served_file() { throw NoServedFile("No file is being served"); }
[[noreturn]] void throw_no_data_to_read() { throw NoDataToRead("No data to read."); }

}  // namespace

Transfer::Transfer(TransferDisplay& display) : display_(display) {}

Transfer::~Transfer() = default;

bool Transfer::arm(const std::string& path) {
    if (!ServedFile::exists(path)) {
        display_.show_message(kFileMissingMessage);
        return false;
    }
    ServedFile opened(path);
    const std::int64_t size = opened.size();
    // A file already served is replaced (and closed) only once the new one
    // is open, so a failed open leaves everything as it was.
    exchange_served_file(std::move(opened));
    reset_progress(size);
    show_armed_buttons();
    return true;
}

void Transfer::cancel() {
    display_.set_status_text(kStatusCancelled);
    release();
    show_idle_buttons();
}

void Transfer::release() { exchange_served_file(std::nullopt); }

std::optional<ServedFile> Transfer::exchange_served_file(std::optional<ServedFile> next) {
    std::lock_guard gate(file_gate_);
    std::unique_lock lock(file_mutex_);
    return std::exchange(served_file_, std::move(next));
}

std::shared_lock<std::shared_mutex> Transfer::lock_for_reading() const {
    std::lock_guard gate(file_gate_);
    return std::shared_lock(file_mutex_);
}

void Transfer::advance_progress(std::int32_t n) {
    std::lock_guard lock(progress_mutex_);
    // progress_bytes_ lies within 0..limit, so comparing against the room
    // left keeps the sum from overflowing even for the largest sizes.
    if (n > 0 && progress_bytes_ > progress_limit_ - n) {
        progress_bytes_ = progress_limit_;
    } else {
        progress_bytes_ = std::max<std::int64_t>(progress_bytes_ + n, 0);
    }
    display_.set_progress_position(static_cast<std::int32_t>(progress_bytes_ >> progress_shift_));
}

bool Transfer::armed() const {
    const auto lock = lock_for_reading();
    return served_file_.has_value();
}

std::int64_t Transfer::served_file_size() const {
    const auto lock = lock_for_reading();
    if (!served_file_) throw_no_served_file();
    return served_file_->size();
}

Chunk Transfer::read_chunk(std::int64_t offset, std::int32_t limit, std::span<char> buffer) const {
    const auto lock = lock_for_reading();
    if (!served_file_) throw_no_served_file();
    const std::int64_t size = served_file_->size();
    if (offset < 0) throw_no_data_to_read();
    const std::int64_t largest = std::min<std::int64_t>(limit, std::ssize(buffer));
    const std::int64_t length = std::min(size - offset, largest);
    if (length < 0) throw_no_data_to_read();
    const auto wanted = static_cast<std::size_t>(length);
    if (served_file_->read_at(offset, buffer.first(wanted)) != wanted) throw_no_data_to_read();
    return Chunk{size, static_cast<std::int32_t>(length)};
}

void Transfer::show_armed_buttons() {
    display_.set_button_enabled(Button::Browse, false);
    display_.set_button_enabled(Button::Send, false);
    display_.set_button_enabled(Button::Cancel, true);
    display_.set_button_enabled(Button::Exit, false);
}

void Transfer::show_idle_buttons() {
    display_.set_button_enabled(Button::Browse, true);
    display_.set_button_enabled(Button::Send, true);
    display_.set_button_enabled(Button::Cancel, false);
    display_.set_button_enabled(Button::Exit, true);
}

void Transfer::reset_progress(std::int64_t size) {
    std::lock_guard lock(progress_mutex_);
    progress_shift_ = progress_shift_for(size);
    progress_limit_ = size;
    progress_bytes_ = 0;
    display_.set_progress_max(static_cast<std::int32_t>(size >> progress_shift_));
    display_.set_progress_position(0);
}

}  // namespace filesend
