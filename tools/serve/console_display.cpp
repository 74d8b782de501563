/*
 * Keeps the display's model behind one mutex. A stored change ends in changed(), which raises the
 * version and wakes the printer if it waits for one. The printer takes a snapshot, which empties
 * the event queue and marks the version as taken, and then works on its copy without the lock. A
 * receiver's line lives from receiver_connected() to receiver_ended(); reports for an id that has
 * no line are ignored. close() lets both kinds of wait return at once.
 */
#include "tools/serve/console_display.h"

#include <algorithm>
#include <iterator>
#include <utility>

#include "core/status_texts.h"
#include "tools/common/byte_units.h"

namespace filesend {

std::string ending_text(std::optional<Request> last_request, std::string_view reason) {
    // The prefix also bounds the trimming at the end: a reason made only of periods stops at the
    // colon, so the text never runs empty.
    if (!reason.empty()) {
        // "Socket Error # 10054" CR LF "Connection reset by peer.": one line.
        std::string text = "failed: ";
        for (const char byte : reason) text += (byte == '\r' || byte == '\n') ? ' ' : byte;
        // CR LF has become two spaces by now; erasing one turns "10054  Connection" into "10054
        // Connection".
        const auto doubled = text.find("  ");
        if (doubled != std::string::npos) text.erase(doubled, 1);
        while (text.back() == '.' || text.back() == ' ') text.pop_back();
        return text;
    }
    // Reached only without a failure, so a receiver that failed after END still reads as failed.
    // An empty last_request equals neither value and falls through to the last text.
    if (last_request == Request::end) return "ended with END";
    if (last_request == Request::cancel) return "ended with CANCEL";
    return "closed the connection";
}

void ConsoleDisplay::on_change(const TransferState& state) {
    // Worked out before the lock is taken, which keeps the time under the mutex short.
    const DisplayState shown = display_state_of(state);
    const std::lock_guard lock(mutex_);
    // Only one version is served at a time, so the receiver whose chunk this
    // was learns its size when it reports the chunk, right after.
    if (state.status_kind == StatusKind::position) file_size_ = state.position_size;
    store_change(shown);
}

void ConsoleDisplay::on_change(const DisplayState& state) {
    const std::lock_guard lock(mutex_);
    store_change(state);
}

void ConsoleDisplay::file_offered(std::int64_t size) {
    const std::lock_guard lock(mutex_);
    file_size_ = size;
    changed();
}

// Under the lock.
void ConsoleDisplay::store_change(const DisplayState& state) {
    // The window's words for a changed file name its Send button; the log
    // says what this program does about it instead.
    if (state.status_kind == StatusKind::file_changed) return;
    // The kind and the progress are stored even when the text stays the same, so the bar can move
    // under an unchanged text.
    status_kind_ = state.status_kind;
    progress_max_ = state.progress_max;
    progress_position_ = state.progress_position;
    // The same text again (a flood of CANCEL lines) is no new event.
    if (state.status_text != status_) {
        // assign() reuses the capacity, so the per-chunk text costs no allocation.
        status_.assign(state.status_text);
        if (state.status_kind != StatusKind::position) push_event(status_);
    }
    changed();
}

void ConsoleDisplay::add_event(std::string text) {
    const std::lock_guard lock(mutex_);
    push_event(std::move(text));
    changed();
}

void ConsoleDisplay::receiver_connected(std::uint64_t id, std::string address) {
    const std::lock_guard lock(mutex_);
    // The event copies the address first, because the next line moves it away.
    push_event(address + " connected");
    // The map is ordered by id, and snapshots list the receivers in that order.
    receivers_[id] = ReceiverLine{std::move(address), SteadyClock::now(), 0, std::nullopt, id};
    changed();
}

void ConsoleDisplay::receiver_answered(std::uint64_t id, Request request) {
    const std::lock_guard lock(mutex_);
    const auto receiver = receivers_.find(id);
    if (receiver == receivers_.end()) return;
    receiver->second.last_request = request;
    // END and CANCEL change only the last request; the count is of chunks alone.
    if (request == Request::chunk) ++receiver->second.chunks;
    changed();
}

void ConsoleDisplay::receiver_sent(std::uint64_t id, std::int64_t bytes, std::int64_t reached) {
    const std::lock_guard lock(mutex_);
    const auto receiver = receivers_.find(id);
    if (receiver == receivers_.end()) return;
    // Bytes add up while the offset is replaced: a receiver that resumes at 1000 and gets 500
    // bytes has bytes 500 and reached 1500.
    receiver->second.bytes += bytes;
    receiver->second.reached = reached;
    // Copied at each send, so a newly offered version does not change this receiver's percent
    // before its next chunk.
    receiver->second.file_size = file_size_;
    changed();
}

bool ConsoleDisplay::receiver_ended(std::uint64_t id, std::uint64_t bytes_sent,
                                    std::string_view reason) {
    const std::lock_guard lock(mutex_);
    const auto receiver = receivers_.find(id);
    if (receiver == receivers_.end()) return false;
    // A reference into the map: everything needed from the line must be read before the erase
    // below.
    const ReceiverLine& line = receiver->second;
    const std::chrono::duration<double> took = SteadyClock::now() - line.since;
    const auto bytes = static_cast<double>(bytes_sent);
    std::string text = line.address + " " + ending_text(line.last_request, reason);
    text.append(", sent ").append(format_bytes(bytes));
    text.append(" in ").append(format_duration(took.count()));
    // The rate is left out when the clock has not moved, which avoids a division by zero.
    if (took.count() > 0) text.append(" (").append(format_rate(bytes / took.count())).append(")");
    push_event(std::move(text));
    const bool ended_with_end = reason.empty() && line.last_request == Request::end;
    // The total grows by the caller's count, not by the line's own bytes, and only once per
    // receiver since the line is erased next.
    bytes_sent_ended_ += bytes_sent;
    receivers_.erase(receiver);
    changed();
    return ended_with_end;
}

void ConsoleDisplay::receivers_refused(std::uint64_t refused) {
    const std::lock_guard lock(mutex_);
    // An equal count returns too, so a repeated report wakes nobody.
    if (refused <= refused_) return;
    refused_ = refused;
    changed();
}

void ConsoleDisplay::redraw() {
    const std::lock_guard lock(mutex_);
    // Nothing is stored; the higher version alone makes wait_for_change() return.
    changed();
}

void ConsoleDisplay::close() {
    const std::lock_guard lock(mutex_);
    closed_ = true;
    // Needed beside changed(), which does not notify a printer that sits in wait_for_close().
    wake_.notify_all();
}

void ConsoleDisplay::wait_for_change(SteadyClock::time_point until) {
    std::unique_lock lock(mutex_);
    // Set under the same mutex as the version, so no change is missed: an earlier one satisfies
    // the predicate at once, a later one finds the flag and notifies.
    printer_waits_for_change_ = true;
    wake_.wait_until(lock, until, [this] { return closed_ || version_ != version_taken_; });
    // Clears the flag after a timeout or a close as well, when changed() has not done so.
    printer_waits_for_change_ = false;
}

void ConsoleDisplay::wait_for_close(SteadyClock::time_point until) {
    std::unique_lock lock(mutex_);
    wake_.wait_until(lock, until, [this] { return closed_; });
}

void ConsoleDisplay::take_snapshot(DisplaySnapshot& snapshot) {
    // Clearing before the lock frees the old strings without holding up the writers, and the
    // vectors keep their capacity.
    snapshot.events.clear();
    snapshot.receivers.clear();
    const std::lock_guard lock(mutex_);
    std::move(events_.begin(), events_.end(), std::back_inserter(snapshot.events));
    events_.clear();
    // The count belongs to this snapshot alone and starts again at 0.
    snapshot.dropped_events = std::exchange(dropped_events_, 0);
    snapshot.status.assign(status_);
    snapshot.status_kind = status_kind_;
    snapshot.progress_max = progress_max_;
    snapshot.progress_position = progress_position_;
    snapshot.bytes_sent = bytes_sent_ended_;
    snapshot.refused = refused_;
    snapshot.file_size = file_size_;
    for (const auto& [id, receiver] : receivers_) snapshot.receivers.push_back(receiver);
    snapshot.version = version_;
    // Taken in the same locked section as the copy: a change that comes later raises version_ past
    // it, and the next wait returns at once.
    version_taken_ = version_;
    // Read together with the events, so a snapshot marked closed also holds what was still pending
    // at the close.
    snapshot.closed = closed_;
    snapshot.taken_at = SteadyClock::now();
    snapshot.taken_at_wall = WallClock::now();
}

// Under the lock.
void ConsoleDisplay::push_event(std::string text) {
    // With 256 events pending, each new one pushes out the oldest: 300 events between two
    // snapshots leave the last 256 and a dropped count of 44.
    if (events_.size() == kMaxPendingEvents) {
        events_.pop_front();
        ++dropped_events_;
    }
    events_.push_back(DisplayEvent{WallClock::now(), std::move(text)});
}

// Under the lock. Only a printer that waits for a change is woken, so a
// stream of chunks costs one wake-up per redraw, not one per chunk.
void ConsoleDisplay::changed() {
    ++version_;
    if (printer_waits_for_change_) {
        // Cleared by the first change, so further changes before the printer runs again do not
        // notify it.
        printer_waits_for_change_ = false;
        wake_.notify_one();
    }
}

}  // namespace filesend
