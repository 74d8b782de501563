#pragma once
// The ".part" file a fetch writes into; it gets its final name only when
// every byte has arrived. It is always a file this program created itself:
// never reached through a link, never a file of the user's, and its final
// name never replaces an existing file unless asked to. Beside it a small
// record (part_record.h) says what it was started for, so that a resume
// never continues the part of another file, nor of an older version.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/native_file.h"
#include "receive/part_record.h"
#include "receive/temporary_names.h"

namespace filesend {

class OutputFolder;
class Sha256Digest;

class PartFile {
public:
    // Creates the part and its record (`started_for`) new in the folder.
    // With `resume`, an existing part is opened instead, provided it and its
    // record are regular files of this user's with no other name that others
    // cannot write; it is continued when it is no longer than the file and
    // its record says the file's size, and it is left by a change (see
    // left_by_change) when its record says so. An empty record (its fetch
    // never started) is replaced. Throws ReceiveFailure (part_refused)
    // saying why, having changed nothing, when the part may not be used.
    PartFile(const OutputFolder& folder, TemporaryNames names, PartRecord started_for, bool resume);

    // The part's path as shown to the user.
    std::string shown_name() const;
    // The part's path in its folder.
    std::filesystem::path path() const;
    // The path of its record, which goes with the part when it is removed.
    std::filesystem::path record_path() const;
    // Bytes the file held when opened (0 unless resumed).
    std::int64_t resumed_length() const { return resumed_length_; }
    // Whether an existing part was opened to be continued.
    bool continued() const { return continued_; }
    // The record of the part opened, when it has one.
    const std::optional<PartRecord>& found_record() const { return found_record_; }
    // Whether the part opened was left when its file changed on the sender:
    // it holds bytes of an older version and is never continued.
    bool left_by_change() const { return left_by_change_; }
    // Throws ReceiveFailure saying that the part is never continued.
    [[noreturn]] void refuse_left_by_change() const;
    // Empties the part opened and records it as started for this file, so
    // that the receive starts over in the same part.
    void start_afresh();
    // Records the part as started for this file from this sender (a part
    // continued may have been started elsewhere, or named less).
    void record_started_for();
    // Records that the transfer ended because the file changed on the
    // sender, so that the part is never continued.
    void record_changed_on_sender();
    // The record beside the part of those names, without opening the part:
    // none when there is none, or when it is not a regular file of this
    // user's that a receive would read. Never throws.
    static std::optional<PartRecord> peek_record(const OutputFolder& folder,
                                                 const TemporaryNames& names);
    // How far ahead of the bytes written the file system is asked for room,
    // where it can give it: a bounded step, never the whole announced size,
    // so that a server announcing more than it sends holds no disk space.
    static constexpr std::int64_t kReserveAhead = 32 * 1024 * 1024;

    // Writes the bytes, reserving room for the next kReserveAhead bytes of
    // the file first where the last reservation ends before them.
    void write_at(std::int64_t offset, std::span<const char> bytes);
    // Gives back the room reserved past the bytes written, for a fetch that
    // ends with the part kept; its length stays as it is.
    void release_unwritten_space();
    // Reads exactly `into.size()` bytes at `offset`. Throws FetchError.
    void read_at(std::int64_t offset, std::span<char> into) const;
    // Feeds the first `length` bytes of the file to the digest.
    void digest_prefix(std::int64_t length, Sha256Digest& digest) const;
    std::int64_t current_length() const;
    // Flushes the bytes to the disk, so that the final name never names a
    // file whose bytes a crash could still lose.
    void sync() const;
    // Gives the file its final name in the same folder, removes the record
    // and flushes the folder; an existing file of that name is replaced only
    // with `replace`. Throws FetchError.
    void commit(const std::string& final_name, bool replace);

private:
    // Each platform makes the system calls in a file of its own; what the
    // platforms share is written once.

    // Throws "ACTION NAME: the system's reason" for the last failure.
    [[noreturn]] void fail(const char* action, const std::string& name) const;
    // Throws FetchError when `reason` (why the entry of that name is not one
    // this fetch left) is not empty.
    void refuse_if_foreign(const std::string& reason, const std::string& name) const;
    // The same for the entry of that name in the folder, if there is one:
    // refused unless it is a regular file of this user's with no other
    // name that others cannot write.
    void refuse_if_foreign_entry(const std::string& name) const;
    [[noreturn]] void refuse_existing_part() const;
    [[noreturn]] void refuse_left_record() const;
    [[noreturn]] void refuse_link(const std::string& name) const;
    // Checks a resumed part's length, and then its record (none usable),
    // against the file's size.
    void check_resumed_length(std::int64_t size) const;
    void check_record(std::int64_t size, const std::optional<PartRecord>& recorded) const;
    // Reads the record of a part opened to be resumed and checks the part.
    void check_existing(std::int64_t size);
    std::optional<PartRecord> read_record() const;
    [[noreturn]] void fail_commit(const std::string& final_name, bool final_appeared,
                                  const std::string& reason) const;
    std::string shown(const std::string& name) const;
    // Creates the part new; false when the name is taken already.
    bool create_part();
    void create_record(const std::string& text);
    bool remove_empty_record() const;
    void open_existing(std::int64_t size);
    // The record's text; none when there is no record to read.
    std::optional<std::string> record_text() const;
    static std::optional<std::string> peek_record_text(const OutputFolder& folder,
                                                       const std::string& record_name);
    // Writes the record anew (or creates it, when it is gone).
    void rewrite_record(const std::string& text) const;
    // Cuts the part to no bytes.
    void truncate_part();
    // Reserves room up to kReserveAhead past `end` (within the file's size)
    // when the reservation ends before `end`.
    void reserve_up_to(std::int64_t end);

    const OutputFolder& folder_;
    TemporaryNames names_;
    NativeFile file_;
    PartRecord started_for_;
    std::int64_t size_;  // the size of the whole file
    std::int64_t resumed_length_ = 0;
    bool continued_ = false;
    std::optional<PartRecord> found_record_;
    bool left_by_change_ = false;
    std::int64_t reserved_end_ = 0;  // where the room asked for ends
};

}  // namespace filesend
