#include "receive/receive_session.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <system_error>
#include <type_traits>
#include <utility>

#include "client/fetch_client.h"
#include "client/fetch_error.h"
#include "client/header_line.h"
#include "names/printable_text.h"
#include "receive/fetch_target.h"
#include "receive/free_name.h"
#include "receive/output_folder.h"
#include "receive/part_file.h"
#include "receive/part_record.h"
#include "receive/receive_failure.h"
#include "receive/receive_run.h"
#include "receive/resume_check.h"
#include "receive/sender_probe.h"
#include "receive/standard_output.h"
#include "receive/temporary_names.h"
#include "receive/utf8_path.h"

namespace filesend {
namespace {

std::string shown(const std::filesystem::path& path) {
    return printable_text(utf8_from_path(path));
}
// A name is shown as the text it is: made a path first, it would be read in
// the ANSI code page on Windows, and shown as other characters.
std::string shown(const std::string& name) = delete;

// The bytes of a receive to standard output: no part, no name.
class StandardOutput final : public RunOutput {
public:
    void write(std::span<const char> bytes) override { write_to_standard_output(bytes); }
    void digest_prefix(std::int64_t, Sha256Digest&) const override {}
    std::optional<FoundPart> part_kept() const override { return std::nullopt; }
    std::filesystem::path part_record() const override { return {}; }
};

// The bytes of a receive into its part, from `start` on.
class PartOutput final : public RunOutput {
public:
    PartOutput(PartFile& part, std::int64_t start, std::int64_t size)
        : part_(part), offset_(start), size_(size) {}

    void write(std::span<const char> bytes) override {
        part_.write_at(offset_, bytes);
        offset_ += static_cast<std::int64_t>(bytes.size());
    }
    void digest_prefix(std::int64_t length, Sha256Digest& digest) const override {
        part_.digest_prefix(length, digest);
    }
    // The part's own length: a write cut short by a full disk may have put
    // more in place than the whole buffers counted.
    std::optional<FoundPart> part_kept() const override {
        return FoundPart{part_.path(), part_.current_length(), size_};
    }
    std::filesystem::path part_record() const override { return part_.record_path(); }

private:
    PartFile& part_;
    std::int64_t offset_;  // where the next bytes go (the writing thread's own)
    std::int64_t size_;
};

// One run of a session: the steps in order, on the calling thread.
class SessionRun {
public:
    SessionRun(const ReceiveRequest& request, ReceiveStop& stop, ReceiveObserver& observer)
        : request_(request), stop_(stop), observer_(observer) {}

    ReceiveResult run() {
        report(ReceivePhase::connecting);
        stop_if_asked("Interrupted");
        connect();
        const ReceiveStop::Watch watch(stop_, client_->socket_handle());
        guarded("", [&] { client_->set_receive_timeout(timeout()); });
        header_ = guarded("", [&] { return client_->begin(); });
        progress_.size = header_.size;
        return request_.to_standard_output ? to_standard_output() : to_file();
    }

private:
    std::chrono::milliseconds timeout() const { return request_.timeout; }

    void report(ReceivePhase phase) {
        progress_.phase = phase;
        observer_.on_progress(progress_);
    }

    void stop_if_asked(const std::string& text, std::optional<FoundPart> part = std::nullopt) {
        if (!stop_.requested()) return;
        throw ReceiveFailure(ReceiveFailureKind::stopped, text, std::move(part));
    }

    void connect() {
        try {
            // A stop gives up a connect still waiting for the sender.
            client_.emplace(request_.host, request_.port, timeout(),
                            [this] { return stop_.requested(); });
        } catch (const FetchError& failure) {
            if (!stop_.requested()) throw as_receive_failure(failure);
            throw ReceiveFailure(ReceiveFailureKind::stopped, failure.what());
        }
    }

    // A stop shuts the connection down, so a step that fails after one
    // failed because of it: it is said to be stopped, with what is in place
    // (`done`, or the part).
    template <typename Step>
    std::invoke_result_t<Step> guarded(const std::string& done, Step step,
                                       std::optional<FoundPart> part = std::nullopt) {
        try {
            return step();
        } catch (const FetchError& failure) {
            if (stop_.requested() && part) {
                throw ReceiveFailure(
                    ReceiveFailureKind::stopped, "Interrupted", part,
                    {.what = FailureCase::bytes_kept, .part_record = part_->record_path()});
            }
            if (stop_.requested()) {
                throw ReceiveFailure(ReceiveFailureKind::stopped,
                                     done.empty() ? "Interrupted" : "Interrupted; " + done);
            }
            if (failure_kind(failure) == ReceiveFailureKind::part_refused) part.reset();
            throw as_receive_failure(failure, part);
        }
    }

    ReceiveRun transfer() {
        return {*client_, {request_.host, request_.port, timeout()}, stop_, observer_, progress_};
    }

    // The sender is told the transfer is done only once the file is in
    // place: END releases the file there.
    void end_transfer(const std::string& done) {
        if (!request_.send_end) return;
        try {
            guarded(done, [&] { client_->end(); });
        } catch (const ReceiveFailure& failure) {
            if (failure.kind() == ReceiveFailureKind::stopped) throw;
            throw ReceiveFailure(ReceiveFailureKind::other,
                                 done + ", but telling the sender failed: " + failure.what());
        }
    }

    ReceiveResult to_standard_output() {
        progress_.done = 0;
        report(ReceivePhase::receiving);
        StandardOutput output;
        ReceiveResult result;
        result.sha256_hex = transfer().receive(output, 0, request_.depth);
        progress_.done = header_.size;
        report(ReceivePhase::finishing);
        end_transfer("every byte went to standard output");
        result.size = header_.size;
        result.offered_name = printable_text(header_.name);
        return result;
    }

    // Where the file goes when the request gives no output of its own.
    std::optional<std::filesystem::path> output() const {
        if (request_.output) return request_.output;
        if (request_.folder.empty()) return std::nullopt;
        return request_.folder;
    }

    // Moves the target to the next free "NAME (n).ext", with no part
    // either, saying why in the name's changes.
    void move_to_free_name(const OutputFolder& folder, FetchTarget& target,
                           const std::string& why) {
        const auto taken = [&](const std::string& name) {
            const TemporaryNames names = temporary_names(name, folder.name_max());
            return folder.holds(name) || folder.holds(names.part) || folder.holds(names.record);
        };
        const std::optional<std::string> free = next_free_name(target.name, taken);
        if (!free) {
            throw ReceiveFailure(ReceiveFailureKind::name_refused,
                                 "No free name like " + shown(target.final_path()) + " is left");
        }
        target.changes.push_back(why + "; the file is saved as " + printable_text(*free) + ".");
        target.name = *free;
    }

    // The folder and the final name, refused before anything is created
    // when they cannot take the file. A folder cannot, and a device or FIFO
    // is never replaced. Returns whether a file of the name is replaced.
    bool settle_existing(const OutputFolder& folder, FetchTarget& target) {
        const auto kind = folder.entry_kind(target.name);
        const bool asking = request_.existing_file == ExistingFileRule::ask;
        if (kind && asking && (*kind == EntryKind::folder || *kind == EntryKind::other)) {
            move_to_free_name(folder, target,
                              shown(target.final_path()) + " is there and is not a file");
        } else if (kind && *kind == EntryKind::folder) {
            throw ReceiveFailure(ReceiveFailureKind::name_refused,
                                 shown(target.final_path()) + " is a folder", std::nullopt,
                                 {.what = FailureCase::folder_in_the_way});
        } else if (kind && *kind == EntryKind::other) {
            throw ReceiveFailure(
                ReceiveFailureKind::name_refused,
                shown(target.final_path()) + " is not a regular file and is never replaced",
                std::nullopt, {.what = FailureCase::device_in_the_way});
        } else if (kind && settle_existing_file(folder, target)) {
            return true;
        }
        if (OutputFolder::name_length(target.name) > folder.name_max()) {
            const std::string cause = "The name " + printable_text(target.name) +
                                      " is longer than the " + std::to_string(folder.name_max()) +
                                      " " + std::string(OutputFolder::name_length_unit()) +
                                      " the folder allows";
            throw ReceiveFailure(ReceiveFailureKind::name_refused, cause, std::nullopt,
                                 {.what = FailureCase::name_too_long});
        }
        // Also a file that appears meanwhile, as asked.
        return request_.existing_file == ExistingFileRule::replace;
    }

    // A regular file or a link of the name. Returns whether it is replaced.
    bool settle_existing_file(const OutputFolder& folder, FetchTarget& target) {
        const std::string existing = shown(target.final_path());
        switch (request_.existing_file) {
            case ExistingFileRule::replace:
                return true;
            case ExistingFileRule::refuse:
                throw ReceiveFailure(ReceiveFailureKind::name_refused, existing + " already exists",
                                     std::nullopt, {.what = FailureCase::file_in_the_way});
            case ExistingFileRule::ask:
                break;
        }
        const ExistingFileChoice choice =
            observer_.on_existing_file({target.final_path(), existing});
        stop_if_asked("Stopped: " + existing + " already exists");
        switch (choice) {
            case ExistingFileChoice::replace:
                return true;
            case ExistingFileChoice::keep_both:
                move_to_free_name(folder, target, existing + " already exists");
                return false;
            case ExistingFileChoice::stop:
                break;
        }
        throw ReceiveFailure(ReceiveFailureKind::stopped,
                             "Stopped: " + existing + " already exists and was kept as it is");
    }

    // The sender as the request names it, as a part's record keeps it.
    std::string sender_text() const { return request_.host + ":" + std::to_string(request_.port); }

    PartRecord started_for(const FetchTarget& target) const {
        return {.size = header_.size,
                .changed_on_sender = false,
                .sender = sender_text(),
                .offered_name = header_.name,
                .final_name = target.name};
    }

    // The part opened, as the observer is asked about it.
    FoundPart found_when_opened() const {
        FoundPart found{part_->path(), part_->resumed_length(), header_.size};
        found.left_by_change = part_->left_by_change();
        const std::optional<PartRecord>& record = part_->found_record();
        if (record && !record->sender.empty()) {
            found.recorded_sender = printable_text(record->sender);
            found.sender = record->sender == sender_text() ? FoundPart::Sender::this_one
                                                           : FoundPart::Sender::other;
        }
        return found;
    }

    // Whether a part under `names` was left by a receive of this very file
    // from this sender, to be saved as `final_name`.
    bool left_by_this_receive(const OutputFolder& folder, const TemporaryNames& names,
                              const std::string& final_name) const {
        const std::optional<PartRecord> record = PartFile::peek_record(folder, names);
        return record && !record->changed_on_sender && record->size == header_.size &&
               record->sender == sender_text() && record->offered_name == header_.name &&
               record->final_name == final_name;
    }

    // The name an earlier receive of this file from this sender gave its
    // part when a file of the name was kept beside it ("NAME (1).ext"), when
    // such a part is there and the file's own name has none.
    std::optional<std::string> kept_part_name(const OutputFolder& folder,
                                              const FetchTarget& target) const {
        const auto names_of = [&](const std::string& name) {
            return temporary_names(name, folder.name_max());
        };
        const TemporaryNames own = names_of(target.name);
        if (folder.holds(own.part) || folder.holds(own.record)) return std::nullopt;
        std::optional<std::string> found;
        // Keep both took the first name free of a file, a part and a record.
        next_free_name(target.name, [&](const std::string& name) {
            const TemporaryNames names = names_of(name);
            const bool part = folder.holds(names.part);
            if (part && left_by_this_receive(folder, names, name)) {
                found = name;
                return false;
            }
            return part || folder.holds(name) || folder.holds(names.record);
        });
        return found;
    }

    // Moves the target to the name an earlier receive of this file kept its
    // part under, once the observer (or the request) agrees to continue it.
    void follow_kept_part(const OutputFolder& folder, FetchTarget& target) {
        if (request_.found_part == FoundPartRule::refuse || request_.start_over) return;
        if (request_.output && !is_folder(*request_.output)) return;
        const std::optional<std::string> kept = kept_part_name(folder, target);
        if (!kept) return;
        const TemporaryNames names = temporary_names(*kept, folder.name_max());
        if (request_.found_part == FoundPartRule::ask) {
            std::error_code error;
            const auto length = std::filesystem::file_size(folder.path_of(names.part), error);
            FoundPart found{folder.path_of(names.part),
                            error ? 0 : static_cast<std::int64_t>(length), header_.size};
            found.sender = FoundPart::Sender::this_one;
            found.recorded_sender = printable_text(sender_text());
            const PartChoice choice = observer_.on_part_found(found);
            const std::string kept_text = "Stopped: " + shown(found.path) + " is kept";
            stop_if_asked(kept_text, found);
            if (choice == PartChoice::stop) {
                throw ReceiveFailure(ReceiveFailureKind::stopped, kept_text, found);
            }
            if (choice != PartChoice::resume) return;
            part_agreed_ = true;
        }
        target.changes.push_back(
            "The part an earlier receive kept as " + printable_text(names.part) +
            " is continued; the file is saved as " + printable_text(*kept) + ".");
        target.name = *kept;
    }

    static bool is_folder(const std::filesystem::path& path) {
        std::error_code error;
        return std::filesystem::is_directory(path, error);
    }

    // A part left when the file changed on the sender holds an older
    // version: it is never continued, and starting over empties it in
    // place, so that no orphan part is left beside a new one.
    void settle_left_by_change() {
        if (part_->resumed_length() > 0) {
            if (request_.found_part != FoundPartRule::ask) part_->refuse_left_by_change();
            const FoundPart found = found_when_opened();
            const PartChoice choice = observer_.on_part_found(found);
            const std::string kept_text = "Stopped: " + part_->shown_name() + " is kept";
            stop_if_asked(kept_text, found);
            if (choice != PartChoice::start_over) {
                throw ReceiveFailure(ReceiveFailureKind::stopped, kept_text, found);
            }
        }
        part_->start_afresh();
    }

    // Opens the part to write into: created new, or an existing one to
    // continue as the request's rule (or the observer) says.
    void open_part(const OutputFolder& folder, FetchTarget& target) {
        const bool resume = request_.found_part != FoundPartRule::refuse;
        if (request_.start_over) {
            const TemporaryNames names = temporary_names(target.name, folder.name_max());
            if (folder.holds(names.part) || folder.holds(names.record)) {
                move_to_free_name(folder, target,
                                  "A part of an earlier receive of " + shown(target.final_path()) +
                                      " is left as it is");
            }
        }
        for (;;) {
            part_.reset();
            part_.emplace(folder, temporary_names(target.name, folder.name_max()),
                          started_for(target), resume);
            if (part_->left_by_change()) {
                settle_left_by_change();
                return;
            }
            if (request_.found_part != FoundPartRule::ask || !part_->continued() ||
                part_->resumed_length() == 0 || std::exchange(part_agreed_, false)) {
                return;
            }
            const FoundPart found = found_when_opened();
            const PartChoice choice = observer_.on_part_found(found);
            stop_if_asked("Stopped: " + part_->shown_name() + " is kept", found);
            if (choice == PartChoice::resume) return;
            if (choice == PartChoice::stop) {
                throw ReceiveFailure(ReceiveFailureKind::stopped,
                                     "Stopped: " + part_->shown_name() + " is kept", found);
            }
            move_to_free_name(folder, target,
                              "A part of an earlier receive of " + shown(target.final_path()) +
                                  " is left as it is");
        }
    }

    // The observer hears what the file still needs before the part is made:
    // a part of the name counts as written, since it may be continued.
    void ask_for_space(const OutputFolder& folder, const FetchTarget& target) {
        std::int64_t held = 0;
        if (!request_.start_over) {
            std::error_code error;
            const std::uintmax_t length = std::filesystem::file_size(
                folder.path_of(temporary_names(target.name, folder.name_max()).part), error);
            if (!error)
                held = static_cast<std::int64_t>(
                    std::min<std::uintmax_t>(length, static_cast<std::uintmax_t>(header_.size)));
        }
        const bool go_on = observer_.on_space_needed({target.folder, header_.size - held});
        stop_if_asked("Stopped before " + shown(target.final_path()) + " was written");
        if (!go_on) {
            throw ReceiveFailure(
                ReceiveFailureKind::stopped,
                "Stopped: the folder has too little free space for " + shown(target.final_path()));
        }
    }

    FoundPart found_part() const { return {part_->path(), part_->current_length(), header_.size}; }

    void verify_part() {
        if (!part_->continued()) return;
        const FoundPart found{part_->path(), part_->resumed_length(), header_.size};
        report(ReceivePhase::checking_part);
        const auto ranges = guarded(
            "", [&] { return check_part_against_server(*client_, *part_, request_.depth); }, found);
        if (!ranges.empty()) observer_.on_part_verified(found, ranges);
        // From here on the part is this receive's.
        guarded(
            "", [&] { part_->record_started_for(); }, found);
    }

    // A receive that ends with the part kept gives back the room reserved
    // past its bytes: what it holds is all the disk it takes until a resume.
    std::string receive_into_part(std::int64_t start) {
        PartOutput output(*part_, start, header_.size);
        try {
            return transfer().receive(output, start, request_.depth);
        } catch (const ReceiveFailure& failure) {
            part_->release_unwritten_space();
            if (failure.kind() == ReceiveFailureKind::file_changed) {
                part_->record_changed_on_sender();
            }
            throw;
        } catch (const std::exception&) {
            part_->release_unwritten_space();
            throw;
        }
    }

    ReceiveResult to_file() {
        FetchTarget target = choose_target(header_.name, output(), request_.name_encoding);
        const OutputFolder folder(target.folder);
        follow_kept_part(folder, target);
        const bool replace = settle_existing(folder, target);
        ask_for_space(folder, target);
        open_part(folder, target);
        progress_.name = printable_text(target.name);
        progress_.final_path = target.final_path();
        verify_part();

        const std::int64_t start = part_->resumed_length();
        progress_.done = start;
        progress_.resumed_from = start;
        report(ReceivePhase::receiving);
        ReceiveResult result;
        result.sha256_hex = receive_into_part(start);
        progress_.done = header_.size;
        report(ReceivePhase::finishing);

        const std::int64_t written = part_->current_length();
        if (written != header_.size) {
            throw ReceiveFailure(
                ReceiveFailureKind::other,
                "Size mismatch: " + part_->shown_name() + " holds " + std::to_string(written) +
                    " bytes, the file on the server has " + std::to_string(header_.size),
                found_part());
        }
        guarded(
            "", [&] { part_->sync(); }, found_part());
        guarded(
            "", [&] { part_->commit(target.name, replace); }, found_part());
        end_transfer(shown(target.final_path()) + " is complete");

        result.final_path = target.final_path();
        result.name = printable_text(target.name);
        result.offered_name = target.offered;
        result.name_changes = target.changes;
        result.size = header_.size;
        result.resumed_from = start;
        return result;
    }

    const ReceiveRequest& request_;
    ReceiveStop& stop_;
    ReceiveObserver& observer_;
    ReceiveProgress progress_;
    std::optional<FetchClient> client_;
    FileHeader header_;
    std::optional<PartFile> part_;
    // The observer agreed already to continue the part about to be opened.
    bool part_agreed_ = false;
};

}  // namespace

ReceiveSession::ReceiveSession(ReceiveRequest request) : request_(std::move(request)) {}

ReceiveResult ReceiveSession::run(ReceiveObserver& observer) {
    try {
        return SessionRun(request_, stop_, observer).run();
    } catch (const ReceiveFailure&) {
        throw;
    } catch (const FetchError& failure) {
        throw as_receive_failure(failure);
    }
}

}  // namespace filesend
