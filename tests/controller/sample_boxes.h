#pragma once
// The receive window's main boxes made by its controller's texts from one set
// of sample data, for the programs that draw them in each toolkit: a file of
// that name there, a part to continue, a full disk, the sender gone, a name
// changed when the file is saved.

#include <filesystem>
#include <map>
#include <string>

#include "controller/receive_texts.h"

namespace filesend::test_support {

inline constexpr char kSampleBoxNames[] = "existing|continue|disk-full|sender-gone|done";

inline std::map<std::string, ReceiveBox> sample_boxes(const std::string& caption) {
    const std::string sender = "192.168.1.20:9925";
    const std::filesystem::path folder = "/home/user/Downloads";
    const FoundPart part{.path = folder / "holiday-video.mp4.part",
                         .length = 40 << 20,
                         .size = 64 << 20,
                         .sender = FoundPart::Sender::this_one};
    ReceiveResult result;
    result.name = "CON_.txt";
    result.offered_name = "CON.txt";
    result.name_changes = {"\"CON\" names a device on Windows, so \"_\" was added."};
    return {
        {"existing",
         existing_file_box(
             {.path = folder / "holiday-video.mp4", .shown_name = "holiday-video.mp4"}, caption)},
        {"continue", part_found_box(part, caption)},
        {"disk-full",
         failure_box(ReceiveFailure(ReceiveFailureKind::disk_full,
                                    "Cannot write holiday-video.mp4.part at offset 41943040: No "
                                    "space left on device",
                                    part),
                     sender, caption)},
        {"sender-gone",
         failure_box(ReceiveFailure(ReceiveFailureKind::sender_went_away,
                                    "The connection ended at offset 41943040: 0 of 32768 bytes of "
                                    "that chunk came",
                                    part),
                     sender, caption)},
        {"done", *name_changed_box(result, caption)},
    };
}

}  // namespace filesend::test_support
