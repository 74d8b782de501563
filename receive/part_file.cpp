/*
 * Decides whether a part is created, continued or refused, and words the refusals. The constructor
 * tries to create the part first; only when the name is taken does it look at what is there, and
 * without a resume that always ends in a throw. For a resume, check_existing weighs the part's
 * length and its record against the file's size. Afterwards the record is rewritten from
 * started_for_, which stays as it was given.
 */
#include "receive/part_file.h"

#include <algorithm>
#include <utility>
#include <vector>

#include "client/fetch_error.h"
#include "names/printable_text.h"
#include "receive/output_folder.h"
#include "receive/receive_events.h"
#include "receive/sha256_digest.h"
#include "receive/utf8_path.h"

namespace filesend {
namespace {

// Ties the case and the record's path to the failure, so a catcher can tell refusals apart without
// reading the text.
ReceiveFailure refused(FailureCase what, const std::string& cause,
                       std::filesystem::path part_record) {
    return ReceiveFailure(ReceiveFailureKind::part_refused, cause, std::nullopt,
                          {.what = what, .part_record = std::move(part_record)});
}

}  // namespace

std::string PartFile::shown(const std::string& name) const {
    return printable_text(utf8_from_path(folder_.path_of(name)));
}

std::filesystem::path PartFile::path() const { return folder_.path_of(names_.part); }

std::string PartFile::shown_name() const { return shown(names_.part); }

std::filesystem::path PartFile::record_path() const { return folder_.path_of(names_.record); }

// size_ is read from the member started_for_, not from the moved-from parameter, so started_for_
// must stay declared before size_ in the class.
PartFile::PartFile(const OutputFolder& folder, TemporaryNames names, PartRecord started_for,
                   bool resume)
    : folder_(folder),
      names_(std::move(names)),
      started_for_(std::move(started_for)),
      size_(started_for_.size) {
    // Creation itself tells whether the name is taken, with no separate look beforehand. A resume
    // that finds no part therefore starts a new one, and continued_ stays false.
    if (create_part()) {
        create_record(part_record_text(started_for_));
        return;
    }
    if (!resume) {
        // A part that a resume would refuse is named as such.
        refuse_if_foreign_entry(names_.part);
        refuse_if_foreign_entry(names_.record);
        // Read only after the record's entry has passed the check above. The most telling reason
        // goes first: a part left by a change gets its own refusal, any other the general one.
        const std::optional<PartRecord> recorded = read_record();
        if (recorded && recorded->changed_on_sender) refuse_left_by_change();
        refuse_existing_part();
    }
    continued_ = true;
    open_existing(size_);
}

std::optional<PartRecord> PartFile::read_record() const {
    const std::optional<std::string> text = record_text();
    if (!text) return std::nullopt;
    return parse_part_record(*text);
}

std::optional<PartRecord> PartFile::peek_record(const OutputFolder& folder,
                                                const TemporaryNames& names) {
    const std::optional<std::string> text = peek_record_text(folder, names.record);
    if (!text) return std::nullopt;
    return parse_part_record(*text);
}

void PartFile::check_existing(std::int64_t size) {
    // The mark of a change is looked at before any size. Such a part may well have another size
    // than the file now has, and the checks below would throw before the caller could choose
    // between start_afresh and refuse_left_by_change.
    found_record_ = read_record();
    if (found_record_ && found_record_->changed_on_sender) {
        left_by_change_ = true;
        return;
    }
    check_resumed_length(size);
    check_record(size, found_record_);
}

void PartFile::refuse_left_by_change() const {
    throw refused(FailureCase::part_not_continued,
                  shown_name() +
                      " was left when the file changed on the sender, so it holds bytes of "
                      "an older version and is never continued",
                  record_path());
}

// The part is emptied before its record is replaced. If the fetch dies in between, the old record
// stands beside an empty part; the other way round, old bytes would stand beside a record that
// lets them be continued.
void PartFile::start_afresh() {
    truncate_part();
    rewrite_record(part_record_text(started_for_));
    resumed_length_ = 0;
    // Truncation gives up the reserved room too, so a stale end here would keep later writes from
    // asking for it again.
    reserved_end_ = 0;
    continued_ = false;
    left_by_change_ = false;
}

void PartFile::record_started_for() { rewrite_record(part_record_text(started_for_)); }

void PartFile::record_changed_on_sender() {
    // Marks a copy, so that a later start_afresh still writes a record without the mark.
    PartRecord changed = started_for_;
    changed.changed_on_sender = true;
    rewrite_record(part_record_text(changed));
}

void PartFile::refuse_if_foreign(const std::string& reason, const std::string& name) const {
    if (reason.empty()) return;
    throw refused(FailureCase::entry_not_left,
                  shown(name) + " " + reason + ", so it is not one this fetch left", record_path());
}

void PartFile::refuse_existing_part() const {
    throw refused(FailureCase::part_in_the_way,
                  shown_name() + " already exists (left by an earlier fetch?)", record_path());
}

void PartFile::refuse_left_record() const {
    throw ReceiveFailure(
        ReceiveFailureKind::part_refused,
        shown(names_.record) + " is left from an earlier fetch: remove it to start over");
}

void PartFile::refuse_link(const std::string& name) const {
    // A link in the part's place gets advice to remove it, and its failure carries no case or
    // record path; a link in the record's place is reported like any other foreign entry.
    if (name == names_.part) {
        throw ReceiveFailure(ReceiveFailureKind::part_refused,
                             shown_name() +
                                 " is a symbolic link, not a part a fetch left: remove "
                                 "it, then fetch again");
    }
    throw refused(FailureCase::entry_not_left,
                  shown(name) + " is a symbolic link, so it is not one this fetch left",
                  record_path());
}

void PartFile::check_resumed_length(std::int64_t size) const {
    // An equal length passes: for a file of 100 bytes, a part of 40 or 100 is accepted and one of
    // 120 refused.
    if (resumed_length_ > size) {
        throw refused(FailureCase::part_not_continued,
                      "Size mismatch: " + shown_name() + " holds " +
                          std::to_string(resumed_length_) + " bytes, the file on the server has " +
                          std::to_string(size),
                      record_path());
    }
}

void PartFile::check_record(std::int64_t size, const std::optional<PartRecord>& recorded) const {
    // Length alone cannot tell two files apart, so a part without a record is refused even when it
    // is short enough.
    if (!recorded) {
        throw refused(FailureCase::part_not_continued,
                      shown_name() +
                          " has no record of the size it was started for, so it may be part of "
                          "another file",
                      record_path());
    }
    // A part of 40 bytes recorded for a file of 90 is refused when the server now has 100, though
    // its length would fit.
    if (recorded->size != size) {
        throw refused(FailureCase::part_not_continued,
                      shown_name() + " was started for a file of " +
                          std::to_string(recorded->size) + " bytes, the file on the server has " +
                          std::to_string(size),
                      record_path());
    }
}

void PartFile::fail_commit(const std::string& final_name, bool final_appeared,
                           const std::string& reason) const {
    const std::string shown_final = shown(final_name);
    // Both outcomes leave the fetched bytes in the part and say so; the case tells a name taken
    // meanwhile from a move that failed.
    if (final_appeared) {
        throw ReceiveFailure(ReceiveFailureKind::other,
                             shown_final + " appeared while fetching and is left as it is; " +
                                 shown_name() + " holds the fetched file",
                             std::nullopt, {.what = FailureCase::file_appeared});
    }
    throw ReceiveFailure(ReceiveFailureKind::other,
                         "Cannot rename " + shown_name() + " to " + shown_final + ": " + reason +
                             "; " + shown_name() + " holds the whole file",
                         std::nullopt, {.what = FailureCase::part_not_moved});
}

void PartFile::digest_prefix(std::int64_t length, Sha256Digest& digest) const {
    std::vector<char> buffer(1 << 20);
    for (std::int64_t offset = 0; offset < length;) {
        // The last step is cut to what remains, since read_at must fill the whole span. A length
        // of 2,500,000 is read as 1,048,576 twice and then 402,848; a length of 0 leaves the
        // digest untouched.
        const auto wanted = static_cast<std::size_t>(
            std::min<std::int64_t>(static_cast<std::int64_t>(buffer.size()), length - offset));
        read_at(offset, std::span<char>(buffer.data(), wanted));
        digest.update(std::span<const char>(buffer.data(), wanted));
        offset += static_cast<std::int64_t>(wanted);
    }
}

}  // namespace filesend
