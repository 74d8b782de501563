#pragma once
// The one served file and what the front ends show of it. Every change of
// state (arm, cancel, a chunk sent, a status kind) is one step under one lock,
// so the state shown, armed or idle, is always the state of the served file,
// whichever threads race. The state is kept typed; its status text is made
// when it is read (display_state, display_state_of).

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <shared_mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/display_state.h"
#include "core/receiver_hold.h"
#include "core/served_file.h"

namespace filesend {

// What the offer's end does besides saying the transfer is complete: the
// window gives the file up, as its Cancel does; a server that keeps serving
// leaves it armed for the next receiver.
enum class OnEnd { release_file, keep_serving };

class Transfer {
public:
    // Called after every change with the new state, on the thread that made
    // it and under the transfer's lock, so calls come in the order of the
    // changes. It must be quick and must not call back into the transfer.
    using ChangeListener = std::function<void(const TransferState&)>;

    Transfer() = default;
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    // Before any other thread uses the transfer.
    void set_change_listener(ChangeListener listener);

    // Counts the armings: each arm serves a new one, even of the same file.
    using Arming = std::uint64_t;

    // False, with nothing changed, when the path names no file (the caller
    // tells the user). Otherwise opens and locks the file (OpenFailed leaves
    // everything as it was), then in one step serves it in place of any
    // file served before, with the progress at 0 of its size: armed. The
    // header line names the file after name_path (the path itself unless
    // given), fixed until the next arm.
    bool arm(const std::string& path);
    bool arm(const std::string& path, std::string name_path);
    // In one step: the status "传输取消...", the file given up, idle. Any
    // thread; idle already: only the text. The file closes (and its lock
    // goes) at once, or as soon as a chunk being read from it is read: no
    // send holds it, and the cancel never waits for one.
    void cancel();
    // A status of fixed text (preparing, cancelled, complete).
    void set_status(StatusKind kind);

    // Before any other thread uses the transfer: how long a receiver that
    // holds the offer may be silent and still count as receiving.
    void set_silence_limit(OfferClock::duration limit) { silence_limit_ = limit; }

    // A receiver's BEGIN was answered with the header of `arming`: its claim
    // on the offer, which counts only while that arming is served.
    std::shared_ptr<ReceiverHold> hold_offer(Arming arming);
    // A receiver's END, `hold` its claim (null when it never began one).
    // With no other receiver of this arming still receiving, the offer ends
    // in one step: with release_file the file is given up as cancel() does,
    // then the status says the transfer is complete; true. Otherwise only
    // the status says so, the file stays armed and the END waits for them;
    // false.
    bool end_offer(ReceiverHold* hold, OnEnd on_end);
    // Ends the offer an END waits for once no receiver of it is still
    // receiving at `now` (they ended, let go or fell silent); true when it did.
    bool settle_waiting_end(OfferClock::time_point now, OnEnd on_end);
    // When a waiting END is next to be looked at: the moment the first of the
    // receivers it waits for falls silent; none while no END waits.
    std::optional<OfferClock::time_point> waiting_end_due() const;
    // True once an END ended the offer of the armed (or last armed) file.
    bool offer_ended() const;

    // What was served when a change of the file was noticed, until the next
    // arm or cancel: what arming it again takes.
    struct ChangedFile {
        std::string path;
        std::string name_path;
        Arming arming = 0;  // the arming the change ended
    };
    std::optional<ChangedFile> changed_file() const;

    // The served file's full size; NoServedFile when none is served.
    std::int64_t served_file_size() const;

    // What BEGIN reports, read in one step: the size, the path the header
    // names the file after, and the arming they belong to.
    struct Header {
        std::int64_t size = 0;
        std::string name_path;
        Arming arming = 0;
    };
    Header header() const;

    // Chunks read together: their bytes, one chunk after another, and how
    // many chunks they are.
    struct Chunks {
        std::span<const char> bytes;
        std::int32_t count = 0;
    };

    // Reads the chunks at offset, offset + kMaxChunkSize, ... (at most
    // `count` of them, and no more than the buffer holds whole, at least
    // one): each min(size - its offset, kMaxChunkSize) bytes, up to the
    // chunk that reaches the end of the file. Those chunks are taken in one
    // step, as if each were asked for at that moment. The changed-file
    // check comes after the read, so the bytes returned are the file's
    // bytes as armed; the file is held only during the read, never while
    // the bytes are sent, so a release lets it go at once. A read that
    // fails part way returns the chunks read whole before it. NoServedFile
    // when none is served or, with begun_arming given, when another arming
    // is served; NoDataToRead for a negative offset, an offset past the end
    // or a read that fails in the first chunk; FileChanged when the file
    // changed since it was armed, so that none of it is sent.
    // The first read that finds the file changed gives it up in one step,
    // as cancel() does, and the status says the file changed (the change is
    // noticed once: later reads find no file served).
    Chunks read_chunks(std::int64_t offset, std::int32_t count, std::optional<Arming> begun_arming,
                       std::span<char> buffer);

    // After chunks went out, in one step: for each in turn, the position
    // (its command word and the size of the file served now) and the
    // progress advanced by its length; every chunk but the last is
    // kMaxChunkSize long. No text is made here. NoServedFile, with nothing
    // changed, when the file was released while the chunks were on their
    // way.
    void report_chunks_sent(std::span<const std::string_view> command_words,
                            std::int32_t last_length);
    void report_chunk_sent(std::string_view command_word, std::int32_t length);

    bool armed() const;
    // The state with its status text, made here on the reader's thread.
    DisplayState display_state() const;

private:
    class StateChange;
    std::shared_lock<std::shared_mutex> lock_for_reading() const;
    std::unique_lock<std::shared_mutex> lock_for_swapping();
    void advance_progress(std::int32_t length);
    void give_up_changed(const ServedFile* file);
    void forget_offer();
    bool end_waiting() const;
    // Under the exclusive file lock.
    std::int32_t receivers_still_receiving(OfferClock::time_point now);
    void finish_offer(OnEnd on_end);

    // Requests take the file under the shared side, arm and cancel swap it
    // under the exclusive side: a release waits for the lookups in flight
    // (never for a read or a send), and later requests find no file.
    // The rwlock prefers readers, so a steady stream of requests could keep a
    // release waiting for ever; readers and the releaser pass the gate first,
    // and a release that holds the gate lets no new reader in.
    mutable std::mutex file_gate_;
    mutable std::shared_mutex file_mutex_;
    std::shared_ptr<const ServedFile> served_file_;
    std::string path_;
    std::string name_path_;
    Arming arming_ = 0;

    // The claims of the receivers that began the current arming, and whether
    // an END waits for them; under offer_mutex_, taken inside the file lock.
    mutable std::mutex offer_mutex_;
    std::vector<std::weak_ptr<ReceiverHold>> holds_;
    bool end_waits_ = false;
    bool offer_ended_ = false;
    std::optional<ChangedFile> changed_file_;
    OfferClock::duration silence_limit_ = kReceiverSilenceLimit;

    // Taken inside the file lock, never around it.
    mutable std::mutex state_mutex_;
    TransferState state_;
    // Progress is counted in bytes; the shown state gets it shifted into 32 bits.
    std::int64_t progress_bytes_ = 0;
    std::int64_t progress_limit_ = 0;
    int progress_shift_ = 0;
    ChangeListener listener_;
};

}  // namespace filesend
