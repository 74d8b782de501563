#pragma once
// What one receive tells the front end that runs it, as typed values: the
// terminal program and the receive window each make their own texts from
// these, and never parse a text of the library's.

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "client/fetch_error.h"
#include "names/name_encoding.h"
#include "protocol/default_port.h"
#include "receive/resume_check.h"

namespace filesend {

// Where a receive stands.
enum class ReceivePhase { connecting, checking_part, receiving, finishing };

struct ReceiveProgress {
    ReceivePhase phase = ReceivePhase::connecting;
    std::string name;        // as it will be saved (UTF-8, printable); empty before the header
    std::int64_t size = -1;  // the whole file; -1 before the header
    std::int64_t done = 0;   // bytes in place, a continued part's included
    std::int64_t resumed_from = 0;  // bytes a continued part held before this run
    // Where the file goes once whole; empty before it is known, and
    // for standard output.
    std::filesystem::path final_path;
};

// The name is taken in the folder.
struct ExistingFile {
    std::filesystem::path path;
    std::string shown_name;  // printable UTF-8
};
enum class ExistingFileChoice { keep_both, replace, stop };

// A part of a file of this size is in the folder.
struct FoundPart {
    std::filesystem::path path;
    std::int64_t length = 0;
    std::int64_t size = 0;
    // What the part's record says of where it came from.
    enum class Sender {
        this_one,  // the record names this sender and its name for the file
        other,     // the record names another sender (recorded_sender)
        unknown,   // the record names no sender
    };
    Sender sender = Sender::unknown;
    std::string recorded_sender{};  // "HOST:PORT" as recorded, printable; empty when unknown
    // The part was left when the file changed on the sender. It is
    // never continued: the only choices are to start over in its place
    // (PartChoice::start_over) or to stop.
    bool left_by_change = false;
};
enum class PartChoice { resume, start_over, stop };

// The bytes the file still needs in the folder (a part to continue counted
// as written), told before anything is written there.
struct SpaceNeeded {
    std::filesystem::path folder;
    std::int64_t bytes = 0;
};

enum class ReceiveFailureKind {
    refused,              // nothing listens there: Send is not pressed on the sender
    nothing_offered,      // the sender ended the connection without a header: no file offered
    unreachable,          // the name does not resolve, or no route
    timed_out,            // the sender was silent for the whole timeout
    sender_went_away,     // the connection ended before the file was whole: resumable
    file_changed,         // the sender can no longer give the file it announced
    disk_full,            // resumable once space is freed
    folder_not_writable,  // the folder is missing, or this user may not write there
    name_refused,         // no safe name for the file in the folder
    part_refused,         // a part that fails the check or is not this user's
    protocol,             // the sender broke the protocol
    stopped,              // stopped from the front end (Cancel, a signal)
    other,
};

// What a failure leaves for the user to do something about, beyond its kind:
// each front end words the way on in its own terms (options, buttons).
enum class FailureCase {
    none,
    bytes_kept,             // the output holds the bytes that came: the part kept, or
                            // sent_to_standard_output bytes
    bytes_of_changed_file,  // the same, of a version that changed on the sender: never
                            // continued, the part only started over (part_record)
    part_in_the_way,        // a part of the name, which the request neither continues
                            // nor starts over (part_record)
    part_not_continued,     // a part that fails its checks (part_record)
    entry_not_left,         // under the part's names, an entry no receive left (part_record)
    file_in_the_way,        // a file of the name, which the request does not replace
    folder_in_the_way,      // a folder of the name
    device_in_the_way,      // a device or FIFO of the name, which is never replaced
    name_unusable,          // the offered name cannot name a file here
    name_unreadable,        // the offered name is in no encoding the request reads
    name_too_long,          // the name is longer than the folder allows
    file_appeared,          // a file of the name appeared meanwhile; the part holds the file
    part_not_moved,         // the part holds the whole file and could not take its name
};

struct FailureDetail {
    FailureCase what = FailureCase::none;
    std::filesystem::path part_record{};  // the record beside the part, where one is named
    std::int64_t sent_to_standard_output = 0;
};

// A failed receive: its kind, what went wrong (the library's words, which
// name no front end's controls), the part kept, if any, and the detail a
// front end words the way on from.
class ReceiveFailure : public FetchError {
public:
    ReceiveFailure(ReceiveFailureKind kind, const std::string& cause,
                   std::optional<FoundPart> part_kept = std::nullopt, FailureDetail detail = {})
        : FetchError(cause),
          kind_(kind),
          part_kept_(std::move(part_kept)),
          detail_(std::move(detail)) {}
    ReceiveFailureKind kind() const { return kind_; }
    const std::optional<FoundPart>& part_kept() const { return part_kept_; }
    const FailureDetail& detail() const { return detail_; }

private:
    ReceiveFailureKind kind_;
    std::optional<FoundPart> part_kept_;
    FailureDetail detail_;
};

struct ReceiveResult {
    std::filesystem::path final_path;
    std::string name;          // as saved (printable UTF-8)
    std::string offered_name;  // as the sender named it (printable UTF-8)
    // What was changed of the offered name, and why, one sentence each; empty
    // when it was saved as offered.
    std::vector<std::string> name_changes;
    std::int64_t size = 0;
    std::string sha256_hex;
    std::int64_t resumed_from = 0;  // 0: not a continued part
};

// How a front end that asks nobody (the terminal program) answers
// the questions; a window leaves both at ask.
enum class ExistingFileRule {
    ask,      // ReceiveObserver::on_existing_file
    replace,  // a regular file or link of the name is replaced (--force)
    refuse,   // the receive fails (name_refused) before anything is written
};
enum class FoundPartRule {
    ask,     // ReceiveObserver::on_part_found, for a part of this user's of the same size
    resume,  // a part is continued once its checks pass (--resume)
    refuse,  // an existing part fails the receive (part_refused)
};

struct ReceiveRequest {
    std::string host;
    std::uint16_t port = static_cast<std::uint16_t>(kDefaultPort);
    std::filesystem::path folder;  // where the file is saved
    std::optional<int> depth;      // none: the depth follows the link
    std::chrono::seconds timeout{60};
    NameEncoding name_encoding = NameEncoding::gb18030;

    // A part under the name (refused before, or not to be touched) is
    // left as it is, and the file goes to the next free "NAME (1).ext".
    bool start_over = false;
    // For the terminal program; a window leaves them as they are.
    // A folder to write into or the file to write, in place of `folder`; with
    // neither, the offered name must be a plain name and goes into the
    // current folder.
    std::optional<std::filesystem::path> output;
    bool to_standard_output = false;  // the bytes to standard output: no part, no name
    ExistingFileRule existing_file = ExistingFileRule::ask;
    FoundPartRule found_part = FoundPartRule::ask;
    bool send_end = true;  // false: the sender keeps the file served after the receive
};

// Called on the receiving thread; a call may block while the user decides.
class ReceiveObserver {
public:
    virtual ~ReceiveObserver() = default;
    virtual void on_progress(const ReceiveProgress& progress) = 0;
    virtual ExistingFileChoice on_existing_file(const ExistingFile& existing) = 0;
    virtual PartChoice on_part_found(const FoundPart& part) = 0;
    // Before anything is written; false stops the receive there. A
    // front end that asks nobody goes on, and a full disk fails the receive.
    virtual bool on_space_needed(const SpaceNeeded& needed) {
        (void)needed;
        return true;
    }
    // A part to continue matched the sender at these ranges.
    virtual void on_part_verified(const FoundPart& part, const std::vector<ByteRange>& ranges) {
        (void)part;
        (void)ranges;
    }
};

}  // namespace filesend
