/*
 * Keeps received bytes in one fixed buffer, where those from begin_ up to end_ are not yet taken.
 * The caller fills receive_space(), reports the count through commit(), then calls take_line()
 * until it returns false before receiving again. That leaves at most kMaxLine bytes, so a full
 * receive fits behind them. Peeking counts positions from begin_ and changes nothing until
 * take_peeked() moves begin_.
 */
#include "core/line_buffer.h"

#include <cstring>

#include "core/errors.h"

namespace filesend {
namespace {

constexpr auto kMaxLine = static_cast<std::size_t>(kMaxLineLength);
constexpr auto kReceiveSize = static_cast<std::size_t>(kReceiveBufferSize);

[[noreturn]] void fail_line_too_long() { throw LineTooLong(); }

// The line's text: one CR directly before its LF is not part of it.
std::size_t text_length(const char* begin, std::size_t length) {
    return (length > 0 && begin[length - 1] == '\r') ? length - 1 : length;
}

}  // namespace

LineBuffer::LineBuffer() : bytes_(std::make_unique_for_overwrite<char[]>(kCapacity)) {}

bool LineBuffer::take_line(std::string& line) {
    if (begin_ == end_) return false;
    const char* begin = bytes_.get() + begin_;
    const std::size_t buffered = pending();
    const auto* lf = static_cast<const char*>(std::memchr(begin, '\n', buffered));
    if (lf == nullptr) {
        // Exactly kMaxLine bytes without a LF may still wait, since the LF can come next.
        if (buffered > kMaxLine) fail_line_too_long();
        return false;
    }
    const auto length = static_cast<std::size_t>(lf - begin);
    // The limit is checked before the CR is cut off, so that CR counts towards it.
    if (length > kMaxLine) fail_line_too_long();
    line.assign(begin, text_length(begin, length));
    begin_ += length + 1;
    if (begin_ == end_) clear();
    return true;
}

bool LineBuffer::has_line() const {
    return begin_ != end_ && std::memchr(bytes_.get() + begin_, '\n', pending()) != nullptr;
}

bool LineBuffer::peek_line(std::size_t& position, std::string_view& line) const {
    if (position >= pending()) return false;
    const char* begin = bytes_.get() + begin_ + position;
    const std::size_t buffered = pending() - position;
    const auto* lf = static_cast<const char*>(std::memchr(begin, '\n', buffered));
    if (lf == nullptr) return false;
    const auto length = static_cast<std::size_t>(lf - begin);
    if (length > kMaxLine) return false;
    // The view points into the buffer: it is good only until the bytes there are moved,
    // overwritten or freed.
    line = std::string_view(begin, text_length(begin, length));
    position += length + 1;
    return true;
}

void LineBuffer::take_peeked(std::size_t position) {
    begin_ += position;
    if (begin_ == end_) clear();
}

std::span<char> LineBuffer::receive_space() {
    if (kCapacity - end_ < kReceiveSize) {
        // The old and new places can overlap, hence memmove.
        std::memmove(bytes_.get(), bytes_.get() + begin_, pending());
        end_ -= begin_;
        begin_ = 0;
    }
    return {bytes_.get() + end_, kReceiveSize};
}

void LineBuffer::commit(std::size_t received) { end_ += received; }

void LineBuffer::release() {
    clear();
    bytes_.reset();
}

}  // namespace filesend
