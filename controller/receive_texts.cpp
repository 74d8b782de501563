#include "controller/receive_texts.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <utility>

#include "client/utf8_text.h"
#include "controller/error_box_text.h"
#include "texts/catalog.h"

namespace filesend {
namespace {

constexpr const char* kOk = "確定";
constexpr const char* kStop = "停止";

std::string utf8_of(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

std::string file_name_of(const std::filesystem::path& path) { return utf8_of(path.filename()); }

std::string folder_of(const std::filesystem::path& path) { return utf8_of(path.parent_path()); }

std::string in_quotes(std::string_view text) { return "\"" + std::string(text) + "\""; }

std::string bytes_of(std::int64_t done, std::int64_t size) {
    return size_text(done) + " of " + size_text(size);
}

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

std::string advice(ReceiveFailureKind kind, std::string_view sender) {
    switch (kind) {
        case ReceiveFailureKind::refused:
            return "Nothing answers at " + std::string(sender) + ": is Send pressed on the sender?";
        case ReceiveFailureKind::nothing_offered:
            return std::string(sender) +
                   " offers no file at the moment: 傳送! is not pressed there, or its offer "
                   "ended. Ask the sender's user to press 傳送! (or to start filesend-serve "
                   "with the file), then press 接收! again.";
        case ReceiveFailureKind::unreachable:
            return std::string(sender) +
                   " cannot be reached: check the address, and that this machine is on the "
                   "sender's network.";
        case ReceiveFailureKind::timed_out:
            return std::string(sender) +
                   " sent nothing for too long. Check that it is still sending, then press "
                   "接收! again.";
        case ReceiveFailureKind::sender_went_away:
            return "The sender went away before the file was whole. Once it sends again, press "
                   "接收! to continue where it stopped.";
        case ReceiveFailureKind::file_changed:
            return "The file changed on the sender while it was being received, so what came "
                   "cannot be continued. Press 接收! to receive the file anew.";
        case ReceiveFailureKind::disk_full:
            return "The disk is full. Free some space, then press 接收! again to continue "
                   "where it stopped.";
        case ReceiveFailureKind::folder_not_writable:
            return "Choose a folder you may write to with 瀏覽, or drop one on the window.";
        case ReceiveFailureKind::name_refused:
            return "No safe name could be made for the file in this folder; nothing was saved.";
        case ReceiveFailureKind::part_refused:
            return "The part in the folder was not continued and is left as it is. Press "
                   "另存新檔 to receive the file anew under the next free name, such as "
                   "\"NAME (1).ext\".";
        case ReceiveFailureKind::protocol:
            return "The sender does not keep to the protocol; nothing was saved under the "
                   "file's name.";
        case ReceiveFailureKind::stopped:
        case ReceiveFailureKind::other:
            break;
    }
    return {};
}

std::string part_kept_text(const FoundPart& part, ReceiveFailureKind kind) {
    const std::string kept = "The part received (" + bytes_of(part.length, part.size) +
                             ") is kept as " + in_quotes(file_name_of(part.path)) + " in " +
                             in_quotes(folder_of(part.path));
    if (!resumable(kind)) return kept + ", but it cannot be continued.";
    return kept + ": press 接收! again to continue it.";
}

// "31.5/64.0 MiB", with the unit once where both have the same one;
// "1023 B/1.0 KiB" where they differ.
std::string fraction_text(std::int64_t done, std::int64_t size) {
    const std::string whole = size_text(size);
    std::string part = size_text(done);
    const std::string unit = whole.substr(whole.find(' '));
    if (part.ends_with(unit)) return part.substr(0, part.size() - unit.size()) + "/" + whole;
    return part + "/" + whole;
}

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

std::string box_text(std::string_view text) { return cut_long_words(text, kLongestWordInBox); }

ReceiveBox one_button_box(ReceiveBox::Icon icon, std::string_view text, std::string caption) {
    return {.icon = icon, .caption = std::move(caption), .text = box_text(text), .buttons = {kOk}};
}

}  // namespace

std::string digest_copied_status() {
    return translated("The SHA-256 digest is copied to the clipboard.");
}

std::string size_text(std::int64_t bytes) {
    constexpr std::array kUnits{"KiB", "MiB", "GiB", "TiB", "PiB", "EiB"};
    if (bytes < 1024) return std::to_string(bytes) + " B";
    double value = static_cast<double>(bytes);
    std::size_t unit = 0;
    for (value /= 1024; value >= 1024 && unit + 1 < kUnits.size(); value /= 1024) ++unit;
    char text[32];
    std::snprintf(text, sizeof text, "%.1f %s", value, kUnits[unit]);
    return text;
}

std::string duration_text(double seconds) {
    if (!std::isfinite(seconds) || seconds < 0) return "--:--";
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

std::optional<int> percent_done(std::int64_t done, std::int64_t size) {
    if (size < 0) return std::nullopt;
    if (size == 0 || done >= size) return 100;
    if (done <= 0) return 0;
    return static_cast<int>(static_cast<long double>(done) * 100 / static_cast<long double>(size));
}

std::string receive_title(std::optional<int> percent) {
    std::string title(kReceiveTitle);
    if (!percent) return title;
    return std::to_string(*percent) + "% " + title;
}

std::string progress_status_text(const ReceiveProgress& progress, std::string_view sender,
                                 double rate) {
    switch (progress.phase) {
        case ReceivePhase::connecting:
            return "正在连接 " + std::string(sender) + "...";
        case ReceivePhase::checking_part:
            return "正在检查已接收的部分 " + progress.name + "...";
        case ReceivePhase::finishing:
            return "正在校验 " + progress.name + "...";
        case ReceivePhase::receiving:
            break;
    }
    // The name first, so that it shows; a view cuts a long one in its middle
    // (ReceiveWindowState::status_name) to keep the numbers after it, which
    // are kept short for the same reason.
    std::string text = progress.name + "  " +
                       (progress.size >= 0 ? fraction_text(progress.done, progress.size)
                                           : size_text(progress.done));
    if (rate > 0) {
        text += "  " + size_text(static_cast<std::int64_t>(rate)) + "/s";
        if (progress.size >= progress.done) {
            text += "  剩余 " +
                    duration_text(static_cast<double>(progress.size - progress.done) / rate);
        }
    }
    return text;
}

std::string received_summary(const ReceiveResult& result) {
    return "已保存 " + result.name + "，" + std::to_string(result.size) + " 字节（" +
           size_text(result.size) + "）";
}

ReceiveBox existing_file_box(const ExistingFile& existing, std::string caption) {
    return {.icon = ReceiveBox::Icon::question,
            .caption = std::move(caption),
            .text = box_text(in_quotes(existing.shown_name) + " already exists in " +
                             in_quotes(folder_of(existing.path)) +
                             ".\n\nKeep both (the new file is saved under the next free name, "
                             "such as \"NAME (1).ext\"), replace the file there, or stop?"),
            .buttons = {"保留兩者", "取代", kStop},
            .default_button = kKeepBoth,
            .escape_button = kStopOnExisting};
}

namespace {

// What the part is, as its record tells.
std::string found_part_lead(const FoundPart& part) {
    switch (part.sender) {
        case FoundPart::Sender::this_one:
            return "A part of this file from this sender is in the folder: ";
        case FoundPart::Sender::other:
            return "A part of a file of this size from another sender (" + part.recorded_sender +
                   ") is in the folder: ";
        case FoundPart::Sender::unknown:
            break;
    }
    return "A part of a file of this size, from a sender it does not name, is in the folder: ";
}

}  // namespace

ReceiveBox part_found_box(const FoundPart& part, std::string caption) {
    const std::string found =
        in_quotes(file_name_of(part.path)) + ", " + bytes_of(part.length, part.size) + ".\n\n";
    if (part.left_by_change) {
        return {
            .icon = ReceiveBox::Icon::question,
            .caption = std::move(caption),
            .text = box_text("A part of an older version of this file is in the folder: " + found +
                             "The file changed on the sender while it was being received, so "
                             "the part cannot be continued. Start over in its place, or stop?"),
            .buttons = {"重新開始", kStop},
            .default_button = kStartOverInPlace,
            .escape_button = kStopOnChangedPart};
    }
    return {.icon = ReceiveBox::Icon::question,
            .caption = std::move(caption),
            .text = box_text(found_part_lead(part) + found +
                             "Continue it (it is checked against the sender first), start "
                             "over, or stop?"),
            .buttons = {"繼續", "重新開始", kStop},
            .default_button = kResume,
            .escape_button = kStopOnPart};
}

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

ReceiveBox close_while_receiving_box(std::string caption) {
    return {.icon = ReceiveBox::Icon::question,
            .caption = std::move(caption),
            .text =
                "A file is being received. Stop receiving (the part received is kept, to be "
                "continued later) and close the window, or go on receiving?",
            .buttons = {kStop, "繼續接收"},
            .default_button = kGoOn,
            .escape_button = kGoOn};
}

ReceiveBox failure_box(const ReceiveFailure& failure, std::string_view sender,
                       std::string caption) {
    const ReceiveFailureKind kind = failure.kind();
    std::string text = kind == ReceiveFailureKind::stopped ? std::string("The receive was stopped.")
                                                           : error_box_text(failure.cause());
    const std::string advised = advice(kind, sender);
    if (!advised.empty()) text += "\n\n" + advised;
    if (failure.part_kept()) {
        text += "\n\n" + part_kept_text(*failure.part_kept(), kind);
    } else if (kind == ReceiveFailureKind::stopped) {
        text += "\n\nNothing had been received yet.";
    }
    ReceiveBox box = one_button_box(icon_of(kind), text, std::move(caption));
    if (kind == ReceiveFailureKind::part_refused) {
        box.buttons = {"另存新檔", kOk};
        box.default_button = kStartOverAsNew;
        box.escape_button = kLeaveRefusedPart;
    }
    return box;
}

std::optional<ReceiveBox> name_changed_box(const ReceiveResult& result, std::string caption) {
    if (result.name_changes.empty()) return std::nullopt;
    std::string text = "The file is saved as " + in_quotes(result.name) +
                       ", not as the sender named it (" + in_quotes(result.offered_name) + "):";
    for (const std::string& change : result.name_changes) text += "\n- " + change;
    return one_button_box(ReceiveBox::Icon::information, text, std::move(caption));
}

ReceiveBox missing_folder_box(const std::string& folder, std::string caption) {
    return {.icon = ReceiveBox::Icon::question,
            .caption = std::move(caption),
            .text = "The folder " + in_quotes(folder) +
                    " does not exist.\n\nMake it and save the file there, or stop?",
            .buttons = {"建立", kStop},
            .default_button = kMakeFolder,
            .escape_button = kStopOnMissingFolder};
}

ReceiveBox little_space_box(const SpaceNeeded& needed, std::int64_t free_bytes,
                            std::string caption) {
    return {.icon = ReceiveBox::Icon::warning,
            .caption = std::move(caption),
            .text = in_quotes(utf8_of(needed.folder)) + " has " + size_text(free_bytes) +
                    " free, but the file still needs " + size_text(needed.bytes) +
                    ".\n\nReceive anyway (if the disk fills, the part received is kept, to be "
                    "continued once space is freed), or stop before anything is written?",
            .buttons = {"仍然接收", kStop},
            .default_button = kStopOnLittleSpace,
            .escape_button = kStopOnLittleSpace};
}

ReceiveBox open_folder_failed_box(const std::string& file_path, std::string caption) {
    const std::filesystem::path path(std::u8string(file_path.begin(), file_path.end()));
    return one_button_box(ReceiveBox::Icon::error,
                          "No file manager could be opened on " + in_quotes(folder_of(path)) +
                              ". The file is saved there as " + in_quotes(file_name_of(path)) + ".",
                          std::move(caption));
}

ReceiveBox input_error_box(std::string message, std::string caption) {
    return one_button_box(ReceiveBox::Icon::error, error_box_text(std::move(message)),
                          std::move(caption));
}

ReceiveNotice done_notice(const ReceiveResult& result) {
    return {.summary = std::string(kStatusReceiveDone), .body = received_summary(result)};
}

ReceiveNotice failure_notice(const ReceiveFailure& failure) {
    return {.summary =
                std::string(failure.kind() == ReceiveFailureKind::stopped ? kStatusReceiveStopped
                                                                          : kStatusReceiveFailed),
            .body = error_box_text(failure.cause())};
}

}  // namespace filesend
