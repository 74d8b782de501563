#pragma once
// The file name in the header line comes from the network: it must never
// choose a place outside the folder the user picked.

#include <optional>
#include <string>
#include <string_view>

#include "names/name_encoding.h"

namespace filesend {

// The name as text, which the rules below then apply to: UTF-8 as it came,
// else read in `encoding` (a sender on Windows writes its code page);
// nullopt when it is neither.
std::optional<std::string> received_name_text(std::string_view name, NameEncoding encoding);

// The bytes after the last '/' or '\'; the whole name when it has neither.
std::string_view last_component(std::string_view name);

// Why the name cannot be used as a file name inside a folder, said of it
// ("is empty", to follow "it" or "its last component"), or an empty text
// when it can: empty, "." or "..", a '/' or '\', or a control character
// (C0, DEL or C1, as UTF-8 or as a lone byte of the C1 range).
std::string unusable_name_reason(std::string_view name);

// The name with each bidirectional control (see names/utf8_text.h)
// replaced by '_': a folder lists the name in the order its characters are
// stored, so "invoice<U+202E>fdp.exe" never shows as "invoiceexe.pdf".
std::string without_direction_controls(std::string_view name);

}  // namespace filesend
