#pragma once
// What the serve program shows of the service, as a model that the
// connection threads, the transfer's change listener and the main thread
// only store into, under one mutex and without waiting for anything; the
// printer thread takes snapshots of it. A stalled terminal or pipe then
// stalls nobody but the printer, and what piles up meanwhile is bounded.

#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/display_state.h"
#include "core/protocol_handler.h"

namespace filesend {

using SteadyClock = std::chrono::steady_clock;
using WallClock = std::chrono::system_clock;

// One line of the log: a status text, a receiver coming or going, the stop.
struct DisplayEvent {
    WallClock::time_point at;
    std::string text;
};

// A receiver being served now.
struct ReceiverLine {
    std::string address;  // "a.b.c.d:port"
    SteadyClock::time_point since;
    std::int64_t chunks = 0;  // offset requests answered
    std::optional<Request> last_request;
    std::uint64_t id = 0;
    std::int64_t bytes = 0;    // of chunks sent to it
    std::int64_t reached = 0;  // the offset just past the last chunk sent to it
    // The size of the version its chunks came from; 0 before its first.
    std::int64_t file_size = 0;
};

struct DisplaySnapshot {
    // Events since the last snapshot, in the order they happened.
    std::vector<DisplayEvent> events;
    std::size_t dropped_events = 0;  // lost to the bound since the last snapshot
    // The latest status text; position texts come one per chunk and are only
    // ever the latest, never events.
    std::string status;
    StatusKind status_kind = StatusKind::none;
    std::int32_t progress_max = 0;
    std::int32_t progress_position = 0;
    std::vector<ReceiverLine> receivers;  // in the order they connected
    std::uint64_t bytes_sent = 0;         // to the receivers that have ended
    std::uint64_t refused = 0;            // closed at accept: not on the allow list
    // The size of the version offered last; 0 until known.
    std::int64_t file_size = 0;
    std::uint64_t version = 0;  // grows with every change
    bool closed = false;        // nothing will follow these events
    SteadyClock::time_point taken_at{};
    WallClock::time_point taken_at_wall{};
};

class ConsoleDisplay {
public:
    // Events beyond this between two snapshots drop the oldest: a printer
    // that cannot write must not make the model grow without end.
    static constexpr std::size_t kMaxPendingEvents = 256;

    // The transfer's change listener: called under the transfer's lock. A
    // chunk's position also gives the size of the version it came from.
    void on_change(const TransferState& state);
    void on_change(const DisplayState& state);
    // A version of the file is offered (at the start, and after a change).
    void file_offered(std::int64_t size);
    void add_event(std::string text);
    // The file service's word on its receivers, from their connection threads.
    void receiver_connected(std::uint64_t id, std::string address);
    void receiver_answered(std::uint64_t id, Request request);
    void receiver_sent(std::uint64_t id, std::int64_t bytes, std::int64_t reached);
    // `reason`: empty when its stream ended, else the failure's text. True
    // when the receiver ended with END as its last request.
    bool receiver_ended(std::uint64_t id, std::uint64_t bytes_sent, std::string_view reason);
    // The count of receivers closed at accept so far; counts that come late
    // (another listener thread's) never lower it.
    void receivers_refused(std::uint64_t refused);
    // A change of the terminal's size: everything is drawn again.
    void redraw();
    // No more changes will come; wakes the printer.
    void close();

    // The printer's side. Waits until something changed since the last
    // snapshot, the display is closed or the time has come.
    void wait_for_change(SteadyClock::time_point until);
    // Waits until the display is closed or the time has come; changes do not wake it.
    void wait_for_close(SteadyClock::time_point until);
    // Moves the pending events out and copies the rest, reusing the storage.
    void take_snapshot(DisplaySnapshot& snapshot);

private:
    void store_change(const DisplayState& state);
    void push_event(std::string text);
    void changed();

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    bool printer_waits_for_change_ = false;
    bool closed_ = false;
    std::uint64_t version_ = 0;
    std::uint64_t version_taken_ = 0;
    std::deque<DisplayEvent> events_;
    std::size_t dropped_events_ = 0;
    std::string status_;
    StatusKind status_kind_ = StatusKind::none;
    std::int32_t progress_max_ = 0;
    std::int32_t progress_position_ = 0;
    std::int64_t file_size_ = 0;
    std::map<std::uint64_t, ReceiverLine> receivers_;
    std::uint64_t bytes_sent_ended_ = 0;
    std::uint64_t refused_ = 0;
};

// How a receiver ended, as its line says: "ended with END", "ended with
// CANCEL", "closed the connection", or "failed: " and the failure's text
// on one line, without its closing period.
std::string ending_text(std::optional<Request> last_request, std::string_view reason);

}  // namespace filesend
