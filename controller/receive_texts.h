#pragma once
// The receive window's own texts: the title, the status bar, and the boxes
// with their buttons, made from the receiving library's typed events in the
// user's language (texts/catalog.h). The title stays as it is in every
// language.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "controller/receive_view.h"
#include "receive/receive_events.h"

namespace filesend {

inline constexpr std::string_view kReceiveTitle = "文件傳輸---Client端";

// The status bar once a receive has ended, and while it stops.
std::string receive_done_status();
std::string receive_stopped_status();
std::string receive_failed_status();
std::string stopping_status();

// The most characters a box shows of one word (a name, a path, a run of
// escaped bytes): a box wraps its text at blanks only, so a longer word is
// cut in its middle, keeping its start and its extension, and the box keeps
// to the screen.
inline constexpr std::size_t kLongestWordInBox = 48;

// The buttons of the question boxes, in the order the boxes show them.
enum ExistingFileButton : std::size_t { kKeepBoth, kReplace, kStopOnExisting };
enum PartButton : std::size_t { kResume, kStartOver, kStopOnPart };
// A part left when the file changed on the sender is never continued: start
// over in its place, or stop.
enum ChangedPartButton : std::size_t { kStartOverInPlace, kStopOnChangedPart };
enum CloseButton : std::size_t { kStopAndClose, kGoOn };
// A part that was not continued: receive the file anew under the next free
// name, leaving the part alone, or leave it at that.
enum RefusedPartButton : std::size_t { kStartOverAsNew, kLeaveRefusedPart };
enum MissingFolderButton : std::size_t { kMakeFolder, kStopOnMissingFolder };
enum LittleSpaceButton : std::size_t { kReceiveAnyway, kStopOnLittleSpace };

// The buttons of the done row: the digest's copy button and the one that
// opens the saved file's folder.
std::string copy_button_label();
std::string open_folder_button_label();

// What the status bar says once the digest is on the clipboard.
std::string digest_copied_status();

// "0 B", "1023 B", "1.0 KiB", "286.1 MiB", "4.0 GiB".
std::string size_text(std::int64_t bytes);
// "0:07", "12:34", "1:02:03"; "--:--" when unknown (negative or not finite).
std::string duration_text(double seconds);
// Whole percent of the size done, 0..100; nothing while the size is unknown.
std::optional<int> percent_done(std::int64_t done, std::int64_t size);

// "42% 文件傳輸---Client端" with a percent, else the plain title.
std::string receive_title(std::optional<int> percent);

// What the status bar says while a receive runs: while bytes arrive, the
// name, then the bytes received of the size, the rate and the time left.
// rate: bytes a second, 0 while unknown, which leaves the rate and the time
// left out.
std::string progress_status_text(const ReceiveProgress& progress, std::string_view sender,
                                 double rate);

// The name and size of a whole file, for the window's done row.
std::string received_summary(const ReceiveResult& result);

// The boxes. caption: the application's title.
ReceiveBox existing_file_box(const ExistingFile& existing, std::string caption);
// A part found: PartButton's choices, or ChangedPartButton's for a part
// left by a change on the sender.
ReceiveBox part_found_box(const FoundPart& part, std::string caption);
// The choice a button of part_found_box(part) stands for.
PartChoice part_choice_of(const FoundPart& part, std::size_t button);
ReceiveBox close_while_receiving_box(std::string caption);
// A failure as a box: what happened and what to do in words, what became of
// the part received, and the receiving library's own message (system error
// texts, protocol detail) as the box's details. A part refused offers
// RefusedPartButton's choices; any other failure has one button.
ReceiveBox failure_box(const ReceiveFailure& failure, std::string_view sender, std::string caption);
// What was changed of the sender's name for the file, the reasons as
// details; nothing when it was saved as offered.
std::optional<ReceiveBox> name_changed_box(const ReceiveResult& result, std::string caption);
// A folder to save into that is not there, offered to be made.
ReceiveBox missing_folder_box(const std::string& folder, std::string caption);
// The folder has less free space than the file still needs: asked before
// anything is written.
ReceiveBox little_space_box(const SpaceNeeded& needed, std::int64_t free_bytes,
                            std::string caption);
// The desktop opened no file manager on the saved file's folder.
ReceiveBox open_folder_failed_box(const std::string& file_path, std::string caption);
// A box with an error's message and one button, for refused input: the
// message is already in the user's language.
ReceiveBox input_error_box(std::string message, std::string caption, std::string_view details = {});

ReceiveNotice done_notice(const ReceiveResult& result);
// What happened, without the detail a box would give.
ReceiveNotice failure_notice(const ReceiveFailure& failure, std::string_view sender);

}  // namespace filesend
