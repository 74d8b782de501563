#pragma once
// The line rules of a connection's input, apart from where its bytes come
// from: a LF ends a line, one CR directly before it is not part of the line,
// and a line longer than kMaxLineLength fails. Bytes beyond the current line
// stay buffered for the next one.

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <string_view>

#include "core/connection.h"

namespace filesend {

class LineBuffer {
public:
    LineBuffer();

    // Moves the next whole line, without its CR LF, into `line`; false when
    // no LF is buffered yet. Throws LineTooLong ("Max line length
    // exceeded.") when more than kMaxLineLength bytes come before the LF, or
    // are buffered with no LF.
    bool take_line(std::string& line);
    // Whether a whole line is buffered.
    bool has_line() const;
    // Looks at the whole line `position` bytes past those taken, without
    // taking it, and moves `position` past it; false when no whole line of
    // at most kMaxLineLength bytes is buffered there.
    bool peek_line(std::size_t& position, std::string_view& line) const;
    // Takes what was peeked up to `position`.
    void take_peeked(std::size_t position);

    // Room for one receive of kReceiveBufferSize bytes behind the buffered
    // ones; commit() says how many arrived there.
    std::span<char> receive_space();
    void commit(std::size_t received);

    // Bytes buffered and not yet taken as a line.
    std::size_t pending() const { return end_ - begin_; }
    // Drops what is buffered: an unfinished line is never answered.
    void clear() { begin_ = end_ = 0; }
    // Frees the buffer; only clear() and pending() may follow.
    void release();

private:
    // The longest partial line plus one full receive.
    static constexpr std::size_t kCapacity =
        static_cast<std::size_t>(kMaxLineLength) + static_cast<std::size_t>(kReceiveBufferSize);

    // Left uninitialised: pages the kernel never has to back keep a thousand
    // idle connections cheap.
    std::unique_ptr<char[]> bytes_;
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
};

}  // namespace filesend
