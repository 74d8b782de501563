#include "core/transfer.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "core/errors.h"
#include "core/status_texts.h"
#include "protocol/chunk_size.h"

namespace filesend {
namespace {

int progress_shift_for(std::int64_t size) {
    int shift = 0;
    while ((size >> shift) > std::numeric_limits<std::int32_t>::max()) ++shift;
    return shift;
}

[[noreturn]] void throw_no_served_file() { throw NoServedFile(); }
[[noreturn]] void throw_no_data_to_read() { throw NoDataToRead(); }
[[noreturn]] void throw_file_changed() { throw FileChanged(); }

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

bool Transfer::arm(const std::string& path) { return arm(path, path); }

bool Transfer::arm(const std::string& path, std::string name_path) {
    if (!ServedFile::exists(path)) return false;
    // Opened before anything changes, so a failed open leaves all as it was;
    // the file served before is closed here too, after the locks are let go.
    std::shared_ptr<const ServedFile> other = std::make_shared<const ServedFile>(path);
    const std::int64_t size = other->size();
    const auto file_lock = lock_for_swapping();
    served_file_.swap(other);
    path_ = path;
    name_path_.swap(name_path);
    ++arming_;
    forget_offer();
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
    forget_offer();
    const StateChange change(*this);
    state_.status_kind = StatusKind::cancelled;
    state_.armed = false;
    state_.still_receiving = 0;
}

// The claims, the waiting END and a noticed change belong to one arming:
// every swap of the file starts them afresh. Under the exclusive file lock.
void Transfer::forget_offer() {
    const std::lock_guard lock(offer_mutex_);
    holds_.clear();
    end_waits_ = false;
    offer_ended_ = false;
    changed_file_.reset();
}

std::shared_ptr<ReceiverHold> Transfer::hold_offer(Arming arming) {
    auto hold = std::make_shared<ReceiverHold>(arming);
    const auto file_lock = lock_for_reading();
    const std::lock_guard lock(offer_mutex_);
    // A claim on an arming no longer served holds nothing.
    if (served_file_ && arming == arming_) {
        std::erase_if(holds_,
                      [](const std::weak_ptr<ReceiverHold>& held) { return held.expired(); });
        holds_.push_back(hold);
    }
    return hold;
}

bool Transfer::end_offer(ReceiverHold* hold, OnEnd on_end) {
    if (hold != nullptr) hold->let_go();
    const auto file_lock = lock_for_swapping();
    const std::int32_t others = receivers_still_receiving(OfferClock::now());
    if (others > 0) {
        {
            const std::lock_guard lock(offer_mutex_);
            end_waits_ = true;
        }
        const StateChange change(*this);
        state_.status_kind = StatusKind::complete;
        state_.still_receiving = others;
        return false;
    }
    finish_offer(on_end);
    return true;
}

bool Transfer::settle_waiting_end(OfferClock::time_point now, OnEnd on_end) {
    // Every connection's end asks: most find no END waiting, and take no
    // lock that would hold up the requests.
    if (!end_waiting()) return false;
    const auto file_lock = lock_for_swapping();
    if (!end_waiting()) return false;
    const std::int32_t others = receivers_still_receiving(now);
    if (others == 0) {
        finish_offer(on_end);
        return true;
    }
    if (others != state_.still_receiving) {
        const StateChange change(*this);
        state_.still_receiving = others;
    }
    return false;
}

std::optional<OfferClock::time_point> Transfer::waiting_end_due() const {
    const OfferClock::time_point now = OfferClock::now();
    const std::lock_guard lock(offer_mutex_);
    if (!end_waits_) return std::nullopt;
    std::optional<OfferClock::time_point> due;
    for (const std::weak_ptr<ReceiverHold>& held : holds_) {
        const std::shared_ptr<ReceiverHold> hold = held.lock();
        if (!hold || !hold->receiving(now, silence_limit_)) continue;
        const OfferClock::time_point silent_from = hold->silent_from(silence_limit_);
        if (!due || silent_from < *due) due = silent_from;
    }
    // None left to wait for: due at once.
    return due.value_or(OfferClock::time_point::min());
}

bool Transfer::end_waiting() const {
    const std::lock_guard lock(offer_mutex_);
    return end_waits_;
}

bool Transfer::offer_ended() const {
    const std::lock_guard lock(offer_mutex_);
    return offer_ended_;
}

std::optional<Transfer::ChangedFile> Transfer::changed_file() const {
    const std::lock_guard lock(offer_mutex_);
    return changed_file_;
}

// Under the exclusive file lock. Claims that lapsed for good are dropped;
// a silent one stays, since its receiver may yet be heard from.
std::int32_t Transfer::receivers_still_receiving(OfferClock::time_point now) {
    const std::lock_guard lock(offer_mutex_);
    std::int32_t receiving = 0;
    std::erase_if(holds_, [&](const std::weak_ptr<ReceiverHold>& held) {
        const std::shared_ptr<ReceiverHold> hold = held.lock();
        if (!hold || hold->has_let_go()) return true;
        if (hold->receiving(now, silence_limit_)) ++receiving;
        return false;
    });
    return receiving;
}

// Under the exclusive file lock: the two steps of an END that ends the offer,
// in the order a lone receiver has always seen them.
void Transfer::finish_offer(OnEnd on_end) {
    // Closed on the way out, or by the last chunk still on its way.
    std::shared_ptr<const ServedFile> released;
    if (on_end == OnEnd::release_file) {
        released.swap(served_file_);
        forget_offer();
        const StateChange change(*this);
        state_.status_kind = StatusKind::cancelled;
        state_.armed = false;
    }
    {
        const std::lock_guard lock(offer_mutex_);
        end_waits_ = false;
        offer_ended_ = true;
    }
    const StateChange change(*this);
    state_.status_kind = StatusKind::complete;
    state_.still_receiving = 0;
}

// The first read that finds this file changed gives it up; a read of a file
// given up or replaced already changes nothing.
void Transfer::give_up_changed(const ServedFile* file) {
    std::shared_ptr<const ServedFile> released;
    const auto file_lock = lock_for_swapping();
    if (served_file_.get() != file) return;
    released.swap(served_file_);
    forget_offer();
    {
        const std::lock_guard lock(offer_mutex_);
        changed_file_ = ChangedFile{path_, name_path_, arming_};
    }
    const StateChange change(*this);
    state_.status_kind = StatusKind::file_changed;
    state_.armed = false;
    state_.still_receiving = 0;
}

void Transfer::set_status(StatusKind kind) {
    const StateChange change(*this);
    state_.status_kind = kind;
}

std::int64_t Transfer::served_file_size() const {
    const auto file_lock = lock_for_reading();
    if (!served_file_) throw_no_served_file();
    return served_file_->size();
}

Transfer::Header Transfer::header() const {
    const auto file_lock = lock_for_reading();
    if (!served_file_) throw_no_served_file();
    return Header{served_file_->size(), name_path_, arming_};
}

Transfer::Chunks Transfer::read_chunks(std::int64_t offset, std::int32_t count,
                                       std::optional<Arming> begun_arming, std::span<char> buffer) {
    constexpr auto kChunk = static_cast<std::int64_t>(kMaxChunkSize);
    // The read holds the file, not the transfer's lock: a release waits for
    // no disk, and the file closes once the read is done.
    std::shared_ptr<const ServedFile> file;
    std::span<char> bytes;
    {
        const auto file_lock = lock_for_reading();
        if (!served_file_ || (begun_arming && *begun_arming != arming_)) throw_no_served_file();
        if (offset < 0) throw_no_data_to_read();
        const std::int64_t left = served_file_->size() - offset;
        if (left < 0) throw_no_data_to_read();
        // A chunk that starts at the end (left a multiple of kChunk) is
        // empty and still answered.
        const std::int64_t fit = static_cast<std::int64_t>(buffer.size()) / kChunk;
        count = static_cast<std::int32_t>(std::clamp<std::int64_t>(
            std::min<std::int64_t>({count, fit, left / kChunk + 1}), 1, count));
        bytes = buffer.first(static_cast<std::size_t>(std::min(left, count * kChunk)));
        file = served_file_;
    }
    const std::size_t got = file->read_at(offset, bytes);
    // Asked after the read: a file another program changed is not sent at
    // all, and one unchanged now gave the bytes it had when armed. A receiver
    // must not put two versions together.
    if (file->changed_since_opened()) {
        give_up_changed(file.get());
        throw_file_changed();
    }
    if (got == bytes.size()) return Chunks{bytes, count};
    const auto whole = static_cast<std::int32_t>(got / static_cast<std::size_t>(kChunk));
    if (whole == 0) throw_no_data_to_read();
    return Chunks{bytes.first(static_cast<std::size_t>(whole * kChunk)), whole};
}

void Transfer::report_chunks_sent(std::span<const std::string_view> command_words,
                                  std::int32_t last_length) {
    // The shared side keeps a release out until the report is made, so no
    // position text can follow the status of a cancel or an END.
    const auto file_lock = lock_for_reading();
    if (!served_file_) throw_no_served_file();
    for (std::size_t chunk = 0; chunk < command_words.size(); ++chunk) {
        const StateChange change(*this);
        state_.position_word.assign(command_words[chunk]);
        state_.position_size = served_file_->size();
        state_.status_kind = StatusKind::position;
        advance_progress(chunk + 1 == command_words.size() ? last_length : kMaxChunkSize);
    }
}

void Transfer::report_chunk_sent(std::string_view command_word, std::int32_t length) {
    report_chunks_sent(std::span(&command_word, 1), length);
}

bool Transfer::armed() const {
    std::lock_guard lock(state_mutex_);
    return state_.armed;
}

DisplayState Transfer::display_state() const {
    TransferState state;
    {
        std::lock_guard lock(state_mutex_);
        state = state_;
    }
    return display_state_of(state);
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
