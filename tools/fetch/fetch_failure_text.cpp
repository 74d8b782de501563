/*
 * Builds the message for a failed receive: the failure's own text, then advice chosen by its
 * FailureCase. way_on makes that choice, and kept_text and lost_text describe where the received
 * bytes are, in a part file or already gone to standard output. Each piece of advice brings its
 * own leading separator, so the two halves are simply joined.
 */
#include "tools/fetch/fetch_failure_text.h"

#include <cstdint>
#include <filesystem>

#include "names/printable_text.h"
#include "receive/utf8_path.h"

namespace filesend {
namespace {

// Every path named in these messages passes through here, so that it is printable whatever the
// name holds.
std::string shown(const std::filesystem::path& path) {
    return printable_text(utf8_from_path(path));
}

// Both the part and its record have to go, so the record is named beside whatever "it" refers to
// in the sentence before.
std::string start_over(const FailureDetail& detail) {
    return "remove it and " + shown(detail.part_record) + " to start over";
}

// A part as long as the file can exist when only the last steps failed: length 500 of size 500 is
// "the whole file", 200 of 500 is "the first 200 bytes".
std::string holds(const FoundPart& part) {
    return part.length == part.size ? " holds the whole file"
                                    : " holds the first " + std::to_string(part.length) + " bytes";
}

std::string sent_text(std::int64_t sent) {
    return std::to_string(sent) + " bytes went to standard output";
}

// Where the bytes that came are, and how to go on from them.
std::string kept_text(const ReceiveFailure& failure) {
    // No part kept means that the bytes went to standard output, where only their count can be
    // told and no --resume is offered.
    const std::optional<FoundPart>& part = failure.part_kept();
    if (!part) return sent_text(failure.detail().sent_to_standard_output);
    // The same --resume command serves both cases; only the wording tells whether bytes are still
    // to come.
    const std::string finish = part->length == part->size ? "finish it" : "go on from there";
    return shown(part->path) + holds(*part) + ": run the same command with --resume to " + finish;
}

// The same for the bytes of a version that changed on the sender.
std::string lost_text(const ReceiveFailure& failure) {
    const std::optional<FoundPart>& part = failure.part_kept();
    if (!part) {
        return sent_text(failure.detail().sent_to_standard_output) +
               ", which cannot be resumed: fetch it again once the sender serves it anew";
    }
    return shown(part->path) + holds(*part) +
           " of the version that changed and is never continued: once the sender serves the "
           "file again, " +
           start_over(failure.detail());
}

// 傳送! is the send window's button; filesend-serve has none and offers its
// file from its start.
constexpr const char* kOfferAgain =
    "; ask the sender's user to press 傳送! in the send window (or to start filesend-serve "
    "with the file), then run the same command again";

// What follows the cause, with its leading separator.
std::string way_on(const ReceiveFailure& failure, bool output_given) {
    const FailureDetail& detail = failure.detail();
    // Used where the offered name is the trouble: a user who already gave --output needs a file
    // path there, the others need the option itself.
    const char* choose_name =
        output_given ? "; give --output a file path" : "; choose a file with --output PATH";
    // There is no default: a case without advice of its own breaks out to the return after the
    // switch.
    switch (detail.what) {
        case FailureCase::none:
            break;
        case FailureCase::bytes_kept:
            return "; " + kept_text(failure);
        case FailureCase::bytes_of_changed_file:
            return "; " + lost_text(failure);
        case FailureCase::part_in_the_way:
            return ": give --resume to continue it, or " + start_over(detail);
        case FailureCase::part_not_continued:
            return "; " + start_over(detail);
        case FailureCase::entry_not_left:
            return ": " + start_over(detail);
        case FailureCase::file_in_the_way:
            return ": give --force to replace it, or --output to choose another name";
        case FailureCase::folder_in_the_way:
            return ": give --output a file path, or move the folder away";
        case FailureCase::device_in_the_way:
            return ": to write the bytes into it, give --output - and send standard output there";
        case FailureCase::name_unusable:
            return choose_name;
        case FailureCase::name_unreadable:
            return std::string(" (see --name-encoding)") + choose_name;
        case FailureCase::name_too_long:
            return ": choose a file with --output PATH";
        // Both options are needed: --resume takes up the bytes already in the part, --force lets
        // it replace the file that appeared.
        case FailureCase::file_appeared:
            return ": give --force with --resume to replace it";
        case FailureCase::part_not_moved:
            return ": once that is mended, run the same command with --resume to finish it";
    }
    // Reached for FailureCase::none. Only a sender that offers nothing gets advice here; for other
    // kinds the message is the cause alone.
    return failure.kind() == ReceiveFailureKind::nothing_offered ? kOfferAgain : "";
}

}  // namespace

std::string fetch_failure_text(const ReceiveFailure& failure, bool output_given) {
    return failure.what() + way_on(failure, output_given);
}

}  // namespace filesend
