/*
 * Turns a part's record into text and back. The text is a line with the size, then an optional
 * marker line, then up to three "KEY VALUE" lines in a fixed order. Writer and parser share the
 * keys and the escaping, so a key, the order or the escaped set must change on both sides
 * together. Parsing is strict: a line that does not fit makes the whole text read as no record,
 * while an absent field stays as PartRecord initialises it.
 */
#include "receive/part_record.h"

#include <array>
#include <charconv>
#include <vector>

namespace filesend {
namespace {

constexpr std::string_view kChangedLine = "ended changed";
constexpr std::string_view kSenderKey = "sender";
constexpr std::string_view kOfferedKey = "offered";
constexpr std::string_view kFinalKey = "final";

// Escaping line breaks keeps a value on its one line, and escaping '%' keeps decoding unambiguous.
// The parameter is unsigned so that bytes from 0x80 up, as in UTF-8 names, do not count as below
// 0x20.
bool escaped_byte(unsigned char byte) { return byte < 0x20 || byte == 0x7F || byte == '%'; }

std::string escaped(std::string_view value) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string text;
    text.reserve(value.size());
    for (const char c : value) {
        const auto byte = static_cast<unsigned char>(c);
        if (!escaped_byte(byte)) {
            text += c;
            continue;
        }
        text += '%';
        text += kHex[byte >> 4];
        text += kHex[byte & 0xF];
    }
    return text;
}

int hex_value(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Only the form escaped() writes: one spelling for each value.
std::optional<std::string> unescaped(std::string_view text) {
    std::string value;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto byte = static_cast<unsigned char>(text[i]);
        if (byte != '%') {
            if (escaped_byte(byte)) return std::nullopt;
            value += text[i];
            continue;
        }
        // Both digits must be there: "%25" passes with i = 0 and size 3, "%2" does not.
        if (i + 2 >= text.size()) return std::nullopt;
        const int high = hex_value(text[i + 1]);
        const int low = hex_value(text[i + 2]);
        if (high < 0 || low < 0) return std::nullopt;
        const auto decoded = static_cast<unsigned char>(high * 16 + low);
        // "%41" is refused, since 'A' is written plain.
        if (!escaped_byte(decoded)) return std::nullopt;
        value += static_cast<char>(decoded);
        i += 2;
    }
    return value;
}

std::optional<std::int64_t> size_of(std::string_view line) {
    std::int64_t size = -1;
    const char* begin = line.data();
    const char* end = begin + line.size();
    const auto [stop, ec] = std::from_chars(begin, end, size);
    // from_chars takes a minus sign for a signed type, so "-5" and "-0" are refused here; "12x"
    // and overflow fail below.
    if (begin == end || *begin == '-') return std::nullopt;
    if (ec != std::errc{} || stop != end) return std::nullopt;
    return size;
}

// Every line, an empty one too.
std::vector<std::string_view> lines_of(std::string_view text) {
    std::vector<std::string_view> lines;
    for (std::size_t start = 0;;) {
        const std::size_t end = text.find('\n', start);
        // The views point into the caller's text, and even an empty text gives one line, so
        // lines[0] exists.
        lines.push_back(text.substr(start, end == std::string_view::npos ? end : end - start));
        if (end == std::string_view::npos) return lines;
        start = end + 1;
    }
}

// Reads "KEY VALUE" into `field` when the line has that key.
// Returns false for a line of the key whose value is no value.
bool read_field(std::string_view line, std::string_view key, std::string& field, bool& matched) {
    if (!line.starts_with(key) || line.size() <= key.size() || line[key.size()] != ' ') {
        // Another key is no error: the caller tries the same line with the next key.
        matched = false;
        return true;
    }
    matched = true;
    const auto value = unescaped(line.substr(key.size() + 1));
    if (!value || value->empty()) return false;
    field = *value;
    return true;
}

}  // namespace

std::optional<PartRecord> parse_part_record(std::string_view text) {
    if (text.size() > kPartRecordRoom) return std::nullopt;
    const bool line_ended = text.ends_with('\n');
    if (line_ended) text.remove_suffix(1);
    const std::vector<std::string_view> lines = lines_of(text);
    PartRecord record;
    const auto size = size_of(lines[0]);
    if (!size) return std::nullopt;
    record.size = *size;
    // Each field at most once, in the written order.
    std::size_t next = 1;
    if (next < lines.size() && lines[next] == kChangedLine) {
        record.changed_on_sender = true;
        ++next;
    }
    const std::array<std::pair<std::string_view, std::string*>, 3> fields{{
        {kSenderKey, &record.sender},
        {kOfferedKey, &record.offered_name},
        {kFinalKey, &record.final_name},
    }};
    for (const auto& [key, field] : fields) {
        if (next >= lines.size()) break;
        bool matched = false;
        if (!read_field(lines[next], key, *field, matched)) return std::nullopt;
        if (matched) ++next;
    }
    // Lines left over are unknown, repeated or out of order: in "5", "final a", "sender b" the
    // last is never reached.
    if (next != lines.size()) return std::nullopt;
    // More than the size is only ever written with each line ended.
    if (lines.size() > 1 && !line_ended) return std::nullopt;
    return record;
}

std::string part_record_text(const PartRecord& record) {
    std::string text = std::to_string(record.size) + "\n";
    if (record.changed_on_sender) text += std::string(kChangedLine) + "\n";
    const std::pair<std::string_view, const std::string*> fields[] = {
        {kSenderKey, &record.sender},
        {kOfferedKey, &record.offered_name},
        {kFinalKey, &record.final_name},
    };
    for (const auto& [key, field] : fields) {
        if (field->empty()) continue;
        const std::string line = std::string(key) + " " + escaped(*field) + "\n";
        // A line that would overflow the room is left out whole, as a cut value would read back as
        // a different name. Shorter fields after it may still fit, and the parser accepts the gap.
        if (text.size() + line.size() <= kPartRecordRoom) text += line;
    }
    return text;
}

}  // namespace filesend
