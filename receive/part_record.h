#pragma once
// The record beside a ".part" file: what the part was started for, so that
// a later receive continues only a part of the same file, from what it
// knows of the sender, and never one whose transfer ended because the file
// changed on the sender.
//
// Its text is the size on the first line, then one "KEY VALUE" line for
// each field known, in this order:
//   ended changed       the transfer ended because the file changed there
//   sender HOST:PORT    where the part's bytes came from
//   offered NAME        the sender's name for the file
//   final NAME          the name the file gets once whole
// Values escape "%", the line end and every control byte as "%XX". A record
// of the size alone (as earlier receives wrote) is read as naming nothing
// else. The record lies in the user's folder: any other text reads as no
// record at all.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace filesend {

struct PartRecord {
    std::int64_t size = 0;  // the whole file's
    bool changed_on_sender = false;
    std::string sender{};        // "HOST:PORT"; empty when not recorded
    std::string offered_name{};  // as the sender sent it; empty when not recorded
    std::string final_name{};    // empty when not recorded
    bool operator==(const PartRecord&) const = default;
};

// The most a record is read of; a longer text is no record.
inline constexpr std::size_t kPartRecordRoom = 4096;

// The record the text holds, or none.
std::optional<PartRecord> parse_part_record(std::string_view text);

// The text of a record; a name too long for kPartRecordRoom is left out, so
// that the record still holds the size and the ending.
std::string part_record_text(const PartRecord& record);

}  // namespace filesend
