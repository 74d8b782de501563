#include "core/transfer.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "core/chunk_size.h"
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
[[noreturn]] void throw_file_changed() {
    throw FileChanged("The file changed while it was served.");
}

}  // namespace

// One change of the shown state: made under the state lock, counted, and
// passed to the listener before the lock is let go.
class Transfer::StateChange {
public:
    explicit StateChange(Transfer& transfer) : transfer_(transfer), lock_(transfer.state_mutex_) {}
    ~StateChange() {
        ++transfer_.state_.change_count;
        if (transfer_.listener_) transfer_.listener_(transfer_.state_);
    }
    StateChange(const StateChange&) = delete;
    StateChange& operator=(const StateChange&) = delete;

private:
    Transfer& transfer_;
    std::lock_guard<std::mutex> lock_;
};

void Transfer::set_change_listener(ChangeListener listener) {
    std::lock_guard lock(state_mutex_);
    listener_ = std::move(listener);
}

bool Transfer::arm(const std::string& path) {
    if (!ServedFile::exists(path)) return false;
    // Opened before anything changes, so a failed open leaves all as it was;
    // the file served before is closed here too, after the locks are let go.
    std::shared_ptr<const ServedFile> other = std::make_shared<const ServedFile>(path);
    const std::int64_t size = other->size();
    const auto file_lock = lock_for_swapping();
    served_file_.swap(other);
    const StateChange change(*this);
    progress_shift_ = progress_shift_for(size);
    progress_limit_ = size;
    progress_bytes_ = 0;
    state_.progress_max = static_cast<std::int32_t>(size >> progress_shift_);
    state_.progress_position = 0;
    state_.armed = true;
    return true;
}

void Transfer::cancel() {
    // Closed after the locks are let go, or by the last chunk still on its way.
    std::shared_ptr<const ServedFile> released;
    const auto file_lock = lock_for_swapping();
    released.swap(served_file_);
    const StateChange change(*this);
    state_.status_text.assign(kStatusCancelled);
    state_.status_kind = StatusKind::cancelled;
    state_.armed = false;
}

void Transfer::set_status(StatusKind kind) {
    const StateChange change(*this);
    state_.status_text.assign(status_text_of(kind));
    state_.status_kind = kind;
}

void Transfer::set_file_name_text(std::string text) {
    std::lock_guard lock(state_mutex_);
    file_name_text_ = std::move(text);
}

std::string Transfer::file_name_text() const {
    std::lock_guard lock(state_mutex_);
    return file_name_text_;
}

std::int64_t Transfer::served_file_size() const {
    const auto file_lock = lock_for_reading();
    if (!served_file_) throw_no_served_file();
    return served_file_->size();
}

Transfer::Chunk Transfer::take_chunk(std::int64_t offset) const {
    const auto file_lock = lock_for_reading();
    if (!served_file_) throw_no_served_file();
    const std::int64_t size = served_file_->size();
    if (offset < 0) throw_no_data_to_read();
    const std::int64_t length = std::min<std::int64_t>(size - offset, kMaxChunkSize);
    if (length < 0) throw_no_data_to_read();
    // A file another program changed is not sent at all: a receiver must not
    // put two versions together.
    if (served_file_->changed_since_opened()) throw_file_changed();
    return Chunk{served_file_, offset, static_cast<std::int32_t>(length)};
}

void Transfer::report_chunk_sent(std::string_view command_word, std::int32_t length) {
    // The shared side keeps a release out until the report is made, so no
    // position text can follow the status of a cancel or an END.
    const auto file_lock = lock_for_reading();
    if (!served_file_) throw_no_served_file();
    const StateChange change(*this);
    put_position_text(state_.status_text, command_word, served_file_->size());
    state_.status_kind = StatusKind::position;
    advance_progress(length);
}

bool Transfer::armed() const {
    std::lock_guard lock(state_mutex_);
    return state_.armed;
}

DisplayState Transfer::display_state() const {
    std::lock_guard lock(state_mutex_);
    return state_;
}

// Under the state lock.
void Transfer::advance_progress(std::int32_t length) {
    // progress_bytes_ lies within 0..limit, so comparing against the room
    // left keeps the sum from overflowing even for the largest sizes.
    if (length > 0 && progress_bytes_ > progress_limit_ - length) {
        progress_bytes_ = progress_limit_;
    } else {
        progress_bytes_ = std::max<std::int64_t>(progress_bytes_ + length, 0);
    }
    state_.progress_position = static_cast<std::int32_t>(progress_bytes_ >> progress_shift_);
}

std::shared_lock<std::shared_mutex> Transfer::lock_for_reading() const {
    std::lock_guard gate(file_gate_);
    return std::shared_lock(file_mutex_);
}

std::unique_lock<std::shared_mutex> Transfer::lock_for_swapping() {
    std::lock_guard gate(file_gate_);
    return std::unique_lock(file_mutex_);
}

}  // namespace filesend
