/*
 * Puts a receive's progress, questions and outcome into the words of the title, the status bar,
 * the notices and the boxes. A failure is built up from separate pieces: what happened, what to do
 * about it, what became of the part, and the icon. Values such as names and paths are cut before
 * they go into a box's translated sentence. Each box lists its buttons in the order its index
 * constants count them, and part_choice_of turns such an index back into a choice, so labels and
 * constants have to change together. The functions share no state of their own.
 */
#include "controller/receive_texts.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "names/utf8_text.h"
#include "texts/catalog.h"

namespace filesend {
namespace {

std::string ok_button() { return translated("OK"); }
std::string stop_button() { return translated("Stop"); }

// A name, a path or an address as a box shows it. The values are cut, not
// the sentence: Chinese has no blanks between its words, and a box wraps it
// anywhere. The quotes and signs a sentence puts around a value ("(\"",
// "\").") leave it a word of at most kLongestWordInBox.
std::string shown(std::string_view value) {
    // An opening (" and a closing "). come to five signs, which the six held back here cover.
    constexpr std::size_t kSignsAroundAValue = 6;
    return cut_long_words(value, kLongestWordInBox - kSignsAroundAValue);
}

// Two sentences as the language writes them one after the other: Chinese
// puts no blank after its full stop.
std::string joined(const std::string& first, const std::string& second) {
    // An empty half adds no blank. what_to_do gives an empty string for some failures, and the
    // first sentence then stands alone.
    if (first.empty() || second.empty()) return first + second;
    // These signs take several bytes in UTF-8, so they are compared as strings and not as single
    // characters. Just the end of the first sentence decides; the second may be in either script.
    for (const char* end : {"。", "？", "！"}) {
        if (first.ends_with(end)) return first + second;
    }
    return first + " " + second;
}

// The path is asked for UTF-8 by name, because string() gives the platform's narrow encoding,
// which on Windows need not be UTF-8. The bytes are then copied unchanged from char8_t to char.
std::string utf8_of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

std::string file_name_of(const std::filesystem::path& path) { return utf8_of(path.filename()); }

// For a bare file name without a folder this is empty.
std::string folder_of(const std::filesystem::path& path) { return utf8_of(path.parent_path()); }

// Decides whether part_kept_text promises that the receive can go on from the part. A kind not
// listed counts as resumable, so a new kind whose part is of no more use has to be added here.
bool resumable(ReceiveFailureKind kind) {
    switch (kind) {
        case ReceiveFailureKind::file_changed:
        case ReceiveFailureKind::part_refused:
        case ReceiveFailureKind::protocol:
        case ReceiveFailureKind::name_refused:
            return false;
        default:
            return true;
    }
}

// What happened, in a sentence.
std::string what_happened(ReceiveFailureKind kind, std::string_view sender) {
    const std::initializer_list<TextField> from = {{"sender", shown(sender)}};
    // No default label, so a compiler can warn when a new kind has no sentence. The kind other,
    // and a value outside the enum, fall through to the general sentence at the end.
    switch (kind) {
        case ReceiveFailureKind::refused:
            return translated("Nothing answers at {sender}.", from);
        case ReceiveFailureKind::nothing_offered:
            return translated("{sender} offers no file at the moment.", from);
        case ReceiveFailureKind::unreachable:
            return translated("{sender} cannot be reached.", from);
        case ReceiveFailureKind::timed_out:
            return translated("{sender} sent nothing for too long.", from);
        case ReceiveFailureKind::sender_went_away:
            return translated("The sender went away before the file was whole.");
        case ReceiveFailureKind::file_changed:
            return translated("The file changed on the sender while it was being received.");
        case ReceiveFailureKind::disk_full:
            return translated("The disk is full.");
        case ReceiveFailureKind::folder_not_writable:
            return translated("The file cannot be saved in this folder.");
        case ReceiveFailureKind::name_refused:
            return translated("No safe name could be made for the file in this folder.");
        case ReceiveFailureKind::part_refused:
            return translated("The part in the folder was not continued and is left as it is.");
        case ReceiveFailureKind::protocol:
            return translated("The sender does not keep to the protocol.");
        case ReceiveFailureKind::stopped:
            return translated("The receive was stopped.");
        case ReceiveFailureKind::other:
            break;
    }
    return translated("The file could not be received.");
}

// What the user can do about it, naming the buttons as the windows show
// them; empty where nothing is to be done.
std::string what_to_do(ReceiveFailureKind kind, bool part_kept) {
    // The result goes straight after the sentence from what_happened, so each text here has to
    // read on from the one for the same kind there.
    switch (kind) {
        case ReceiveFailureKind::refused:
            return translated("Is 傳送! pressed on the sender? Once it is, press 接收! again.");
        case ReceiveFailureKind::nothing_offered:
            return translated(
                "Ask the sender's user to press 傳送! (or to start filesend-serve with the "
                "file), then press 接收! again.");
        case ReceiveFailureKind::unreachable:
            return translated(
                "Check the address, and that this computer is on the sender's network.");
        case ReceiveFailureKind::timed_out:
            return translated("Check that it is still sending, then press 接收! again.");
        case ReceiveFailureKind::sender_went_away:
            return translated("Once it offers the file again, press 接收! again.");
        case ReceiveFailureKind::file_changed:
            return translated("Press 接收! to receive it anew.");
        case ReceiveFailureKind::disk_full:
            return translated("Free some space, then press 接收! again.");
        case ReceiveFailureKind::folder_not_writable:
            return translated(
                "Choose a folder you may write to with 瀏覽, or drop one on the window.");
        case ReceiveFailureKind::name_refused:
            return translated("Nothing was saved.");
        case ReceiveFailureKind::part_refused:
            return translated(
                "Press 另存新檔 to receive the file anew under the next free name, such as "
                "\"NAME (1).ext\".");
        case ReceiveFailureKind::protocol:
            return translated("Nothing was saved under the file's name.");
        case ReceiveFailureKind::stopped:
            // With a part kept, failure_box adds the text of part_kept_text, which already says
            // how to go on; advice here would say it twice.
            return part_kept ? std::string() : translated("Nothing had been received yet.");
        case ReceiveFailureKind::other:
            break;
    }
    return {};
}

// Used where a failure left a part behind. The name and the folder come from the part's own path,
// so the user reads the name on disk and not the one the sender offered.
std::string part_kept_text(const FoundPart& part, ReceiveFailureKind kind) {
    const std::initializer_list<TextField> fields = {{"done", size_text(part.length)},
                                                     {"size", size_text(part.size)},
                                                     {"name", shown(file_name_of(part.path))},
                                                     {"folder", shown(folder_of(part.path))}};
    // For file_changed, for one, the text still says where the part lies but does not offer to
    // continue it.
    if (!resumable(kind)) {
        return translated(
            "The part received ({done} of {size}) is kept as \"{name}\" in \"{folder}\", but it "
            "cannot be continued.",
            fields);
    }
    return translated(
        "The part received ({done} of {size}) is kept as \"{name}\" in \"{folder}\"; 接收! "
        "continues it where it stopped.",
        fields);
}

// "31.5/64.0 MiB", with the unit once where both have the same one;
// "1023 B/1.0 KiB" where they differ.
std::string fraction_text(std::int64_t done, std::int64_t size) {
    const std::string whole = size_text(size);
    std::string part = size_text(done);
    // The unit is taken with the blank before it, which size_text puts into every result. That
    // blank keeps " B" from matching the end of "1.0 KiB", so 5 of 1000 bytes give "5/1000 B",
    // while 1023 of 1024 bytes keep both units.
    const std::string unit = whole.substr(whole.find(' '));
    if (part.ends_with(unit)) return part.substr(0, part.size() - unit.size()) + "/" + whole;
    return part + "/" + whole;
}

// Stopping is the user's own doing and gets the mildest icon; the warnings are for conditions that
// may pass or can be put right. A kind not listed is shown as an error.
ReceiveBox::Icon icon_of(ReceiveFailureKind kind) {
    switch (kind) {
        case ReceiveFailureKind::stopped:
            return ReceiveBox::Icon::information;
        case ReceiveFailureKind::nothing_offered:
        case ReceiveFailureKind::timed_out:
        case ReceiveFailureKind::sender_went_away:
        case ReceiveFailureKind::disk_full:
            return ReceiveBox::Icon::warning;
        default:
            return ReceiveBox::Icon::error;
    }
}

// The details are cut here, but the text is taken as it is: callers have to put their values
// through shown() before they build the sentence.
ReceiveBox one_button_box(ReceiveBox::Icon icon, std::string_view text, std::string caption,
                          std::string_view details = {}) {
    return {.icon = icon,
            .caption = std::move(caption),
            .text = std::string(text),
            .details = shown(details),
            .buttons = {ok_button()}};
}

}  // namespace

std::string receive_done_status() { return translated("Receive complete..."); }
std::string receive_stopped_status() { return translated("Receive cancelled..."); }
std::string receive_failed_status() { return translated("Receive failed..."); }
std::string stopping_status() { return translated("Stopping..."); }

std::string copy_button_label() { return translated("Copy"); }
std::string open_folder_button_label() { return translated("Open folder"); }

std::string digest_copied_status() {
    return translated("The SHA-256 digest is copied to the clipboard.");
}

// Counts below 1024, negative ones included, are written as plain bytes without a decimal.
std::string size_text(std::int64_t bytes) {
    constexpr std::array kUnits{"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    if (bytes < 1024) return std::to_string(bytes) + " B";
    double value = static_cast<double>(bytes);
    std::size_t unit = 0;
    // The first division happens before the test, so unit 0 already means KiB. For 67108864 bytes
    // the value goes to 65536, then to 64 with unit 1, which gives "64.0 MiB". The largest 64-bit
    // count is about 8 EiB, so the list of units is long enough; the bound keeps the index inside
    // the array.
    for (value /= 1024; value >= 1024 && unit + 1 < kUnits.size(); value /= 1024) ++unit;
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
    return text;
}

std::string duration_text(double seconds) {
    // Infinity, not-a-number and negative times have no reading as a clock, and have to be sorted
    // out before llround, whose result is unspecified for values it cannot represent.
    if (!std::isfinite(seconds) || seconds < 0) return "--:--";
    // Rounding comes before the split into minutes and seconds, so that 59.6 gives "1:00" and not
    // "0:60". In the same way 3599.5 becomes 3600 and moves to the form with hours, "1:00:00".
    const auto whole = static_cast<long long>(std::llround(seconds));
    char text[32];
    if (whole >= 3600) {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", whole / 3600, whole / 60 % 60,
                      whole % 60);
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld", whole / 60, whole % 60);
    }
    return text;
}

// A negative size means that the size is not known, and the result is then empty rather than 0.
std::optional<int> percent_done(std::int64_t done, std::int64_t size) {
    if (size < 0) return std::nullopt;
    // An empty file counts as whole, which also keeps the division below from dividing by zero. A
    // count beyond the size stays at 100.
    if (size == 0 || done >= size) return 100;
    if (done <= 0) return 0;
    // The count is converted before it is multiplied, as a large count times 100 could overflow 64
    // bits. The cast to int drops the fraction: 999 of 1000 bytes show as 99.
    return static_cast<int>(static_cast<long double>(done) * 100 / static_cast<long double>(size));
}

std::string receive_title(std::optional<int> percent) {
    std::string title(kReceiveTitle);
    // Without a percent the title stays plain; with 47 it starts with "47% ", so the number comes
    // first where a title is cut at its end.
    if (!percent) return title;
    return std::to_string(*percent) + "% " + title;
}

std::string progress_status_text(const ReceiveProgress& progress, std::string_view sender,
                                 double rate) {
    // Just the receiving phase has numbers worth showing; the other phases return their sentence
    // at once and ignore the rate.
    switch (progress.phase) {
        case ReceivePhase::connecting:
            return translated("Connecting to {sender}...", {{"sender", std::string(sender)}});
        case ReceivePhase::checking_part:
            return translated("Checking the part received of {name}...", {{"name", progress.name}});
        case ReceivePhase::finishing:
            return translated("Checking {name}...", {{"name", progress.name}});
        case ReceivePhase::receiving:
            break;
    }
    // The name first, so that it shows; a view cuts a long one in its middle
    // (ReceiveWindowState::status_name) to keep the numbers after it, which
    // are kept short for the same reason.
    std::string text = progress.name + "  " +
                       (progress.size >= 0 ? fraction_text(progress.done, progress.size)
                                           : size_text(progress.done));
    // ReceiveRate gives 0 until it has two samples apart in time, and also when no byte came
    // within its window. Both the speed and the time left are then left out, and the division
    // below never sees a zero. With 32 of 64 MiB done at 2 MiB a second, the numbers read
    // "32.0/64.0 MiB  2.0 MiB/s" and then "0:16" as the time left.
    if (rate > 0) {
        text += "  " + size_text(static_cast<std::int64_t>(rate)) + "/s";
        // Leaves out the time when the size is unknown, since a negative size lies below the
        // count, and when more bytes have come than were announced.
        if (progress.size >= progress.done) {
            text += "  " +
                    translated(
                        "{time} left",
                        {{"time", duration_text(static_cast<double>(progress.size - progress.done) /
                                                rate)}});
        }
    }
    return text;
}

// Gives the exact count beside the rounded size. The name goes in uncut, since this text is the
// body of a notice and not of a box.
std::string received_summary(const ReceiveResult& result) {
    return translated("Saved {name}, {bytes} bytes ({size})",
                      {{"name", result.name},
                       {"bytes", std::to_string(result.size)},
                       {"size", size_text(result.size)}});
}

// Enter takes the choice that leaves the file there untouched, and Escape stops; replacing it
// takes a deliberate press. The folder is taken from the file's path, but the name shown is the
// one carried beside it.
ReceiveBox existing_file_box(const ExistingFile& existing, std::string caption) {
    return {
        .icon = ReceiveBox::Icon::question,
        .caption = std::move(caption),
        .text = translated(
            "\"{name}\" already exists in \"{folder}\".\n\nKeep both (the new file is saved "
            "under the next free name, such as \"NAME (1).ext\"), replace the file there, or "
            "stop?",
            {{"name", shown(existing.shown_name)}, {"folder", shown(folder_of(existing.path))}}),
        .buttons = {translated("Keep both"), translated("Replace"), stop_button()},
        .default_button = kKeepBoth,
        .escape_button = kStopOnExisting};
}

namespace {

// What the part is, as its record tells.
std::string found_part_text(const FoundPart& part) {
    // One list serves all the sentences below, and each uses the fields it names; the other sender
    // appears in just one of them.
    const std::initializer_list<TextField> fields = {{"name", shown(file_name_of(part.path))},
                                                     {"done", size_text(part.length)},
                                                     {"size", size_text(part.size)},
                                                     {"other", shown(part.recorded_sender)}};
    // Checked before the sender: a part left by a change is described as an older version whoever
    // sent it, in step with part_found_box, which then does not offer to continue it.
    if (part.left_by_change) {
        return translated(
            "A part of an older version of this file is in the folder: \"{name}\", {done} of "
            "{size}.",
            fields);
    }
    switch (part.sender) {
        case FoundPart::Sender::this_one:
            return translated(
                "A part of this file from this sender is in the folder: \"{name}\", {done} of "
                "{size}.",
                fields);
        case FoundPart::Sender::other:
            return translated(
                "A part of a file of this size from another sender ({other}) is in the folder: "
                "\"{name}\", {done} of {size}.",
                fields);
        case FoundPart::Sender::unknown:
            break;
    }
    return translated(
        "A part of a file of this size, from a sender it does not name, is in the folder: "
        "\"{name}\", {done} of {size}.",
        fields);
}

}  // namespace

// The two forms have different buttons, so the same position means different things: the first is
// "Start over" for a part left by a change and "Continue" otherwise. part_choice_of has to be
// given the same part to read the answer rightly.
ReceiveBox part_found_box(const FoundPart& part, std::string caption) {
    const std::string found = found_part_text(part) + "\n\n";
    if (part.left_by_change) {
        return {.icon = ReceiveBox::Icon::question,
                .caption = std::move(caption),
                .text = found + translated("The file changed on the sender while it was "
                                           "being received, so the part cannot be "
                                           "continued. Start over in its place, or stop?"),
                .buttons = {translated("Start over"), stop_button()},
                .default_button = kStartOverInPlace,
                .escape_button = kStopOnChangedPart};
    }
    return {.icon = ReceiveBox::Icon::question,
            .caption = std::move(caption),
            .text = found + translated("Continue it (it is checked against the sender "
                                       "first), start over, or stop?"),
            .buttons = {translated("Continue"), translated("Start over"), stop_button()},
            .default_button = kResume,
            .escape_button = kStopOnPart};
}

// Undoes the numbering of part_found_box, branching on the same flag. An index that fits no button
// counts as stop, so an unexpected answer neither continues the part nor starts over.
PartChoice part_choice_of(const FoundPart& part, std::size_t button) {
    if (part.left_by_change) {
        return button == kStartOverInPlace ? PartChoice::start_over : PartChoice::stop;
    }
    switch (button) {
        case kResume:
            return PartChoice::resume;
        case kStartOver:
            return PartChoice::start_over;
        default:
            return PartChoice::stop;
    }
}

// Enter and Escape both mean go on, so a key pressed by accident does not end the receive;
// stopping takes the other button.
ReceiveBox close_while_receiving_box(std::string caption) {
    return {.icon = ReceiveBox::Icon::question,
            .caption = std::move(caption),
            .text = translated(
                "A file is being received. Stop receiving (the part received is kept, to be "
                "continued later) and close the window, or go on receiving?"),
            .buttons = {stop_button(), translated("Go on receiving")},
            .default_button = kGoOn,
            .escape_button = kGoOn};
}

// The text runs from what happened to what to do, then after a blank line to the part, if one was
// kept. The failure's own message goes apart from it, into the details.
ReceiveBox failure_box(const ReceiveFailure& failure, std::string_view sender,
                       std::string caption) {
    const ReceiveFailureKind kind = failure.kind();
    std::string text =
        joined(what_happened(kind, sender), what_to_do(kind, failure.part_kept().has_value()));
    if (failure.part_kept()) text += "\n\n" + part_kept_text(*failure.part_kept(), kind);
    // A stop needs no technical explanation, so its box stays without details.
    std::string details = kind == ReceiveFailureKind::stopped ? std::string() : failure.what();
    ReceiveBox box = one_button_box(icon_of(kind), text, std::move(caption), details);
    // The one failure with something to decide: the single OK gives way to two buttons. The first
    // label is written out untranslated, as the advice in what_to_do names it, and the two have to
    // stay the same. Escape leaves the part alone.
    if (kind == ReceiveFailureKind::part_refused) {
        box.buttons = {"另存新檔", ok_button()};
        box.default_button = kStartOverAsNew;
        box.escape_button = kLeaveRefusedPart;
    }
    return box;
}

// An empty result tells the caller that the name was kept and no box is due.
std::optional<ReceiveBox> name_changed_box(const ReceiveResult& result, std::string caption) {
    if (result.name_changes.empty()) return std::nullopt;
    std::string details;
    for (const std::string& change : result.name_changes) {
        // The line break goes before each entry but the first, so two changes give "- a", a break
        // and "- b" without an empty line at the end.
        details += (details.empty() ? "- " : "\n- ") + change;
    }
    return one_button_box(
        ReceiveBox::Icon::information,
        translated("The file is saved as \"{name}\", not under the name the sender gave "
                   "(\"{offered}\").",
                   {{"name", shown(result.name)}, {"offered", shown(result.offered_name)}}),
        std::move(caption), details);
}

// Enter makes the folder, which adds something but overwrites nothing; Escape stops.
ReceiveBox missing_folder_box(const std::string& folder, std::string caption) {
    return {.icon = ReceiveBox::Icon::question,
            .caption = std::move(caption),
            .text = translated("The folder \"{folder}\" does not exist.\n\nMake it and save the "
                               "file there, or stop?",
                               {{"folder", shown(folder)}}),
            .buttons = {translated("Make it"), stop_button()},
            .default_button = kMakeFolder,
            .escape_button = kStopOnMissingFolder};
}

// Unlike the box for a missing folder, both Enter and Escape stop here, so going on with too
// little space takes a deliberate press. Both amounts are rounded by size_text, so two close
// values can look alike.
ReceiveBox little_space_box(const SpaceNeeded& needed, std::int64_t free_bytes,
                            std::string caption) {
    return {.icon = ReceiveBox::Icon::warning,
            .caption = std::move(caption),
            .text = translated(
                "\"{folder}\" has {free} free, but the file still needs {needed}.\n\nReceive "
                "anyway (if the disk fills, the part received is kept, to be continued once "
                "space is freed), or stop before anything is written?",
                {{"folder", shown(utf8_of(needed.folder))},
                 {"free", size_text(free_bytes)},
                 {"needed", size_text(needed.bytes)}}),
            .buttons = {translated("Receive anyway"), stop_button()},
            .default_button = kStopOnLittleSpace,
            .escape_button = kStopOnLittleSpace};
}

ReceiveBox open_folder_failed_box(const std::string& file_path, std::string caption) {
    // The text is UTF-8 and is passed as char8_t to say so; a path made from plain char would be
    // read in the platform's narrow encoding. It is the way back from utf8_of.
    const std::filesystem::path path(std::u8string(file_path.begin(), file_path.end()));
    return one_button_box(
        ReceiveBox::Icon::error,
        translated("No file manager could be opened on \"{folder}\". The file "
                   "is saved there as \"{name}\".",
                   {{"folder", shown(folder_of(path))}, {"name", shown(file_name_of(path))}}),
        std::move(caption));
}

ReceiveBox input_error_box(std::string message, std::string caption, std::string_view details) {
    // Messages come without their full stop, as the terminal programs print
    // them; the box ends the sentence as its language does, unless it ends
    // with a blank where a value was empty.
    constexpr std::array kEnds{".", "?", "!", " ", "。", "？", "！"};
    // The whole ending is compared, as the Chinese signs take several bytes each. A message such
    // as "The port is missing" gets the language's full stop, one that ends with "?" stays as it
    // is, and an empty one becomes the full stop alone.
    if (std::none_of(kEnds.begin(), kEnds.end(),
                     [&message](const char* end) { return message.ends_with(end); })) {
        message += translated(".");
    }
    return one_button_box(ReceiveBox::Icon::error, message, std::move(caption), details);
}

ReceiveNotice done_notice(const ReceiveResult& result) {
    return {.summary = receive_done_status(), .body = received_summary(result)};
}

// Tells just what happened: the advice, the kept part and the details are left to failure_box. A
// stop by the user is summed up as cancelled, any other kind as failed.
ReceiveNotice failure_notice(const ReceiveFailure& failure, std::string_view sender) {
    return {.summary = failure.kind() == ReceiveFailureKind::stopped ? receive_stopped_status()
                                                                     : receive_failed_status(),
            .body = what_happened(failure.kind(), sender)};
}

}  // namespace filesend
