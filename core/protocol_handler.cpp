#include "core/protocol_handler.h"

#include <algorithm>
#include <array>
#include <limits>
#include <optional>
#include <span>
#include <string_view>

#include "core/errors.h"
#include "core/header_file_name.h"
#include "protocol/checked_integer_text.h"
#include "protocol/command_word.h"
#include "protocol/header_line.h"

namespace filesend {

ProtocolHandler::ProtocolHandler(Transfer& transfer, OnEnd on_end)
    : transfer_(transfer), on_end_(on_end) {}

Request ProtocolHandler::serve_request(Connection& connection) {
    return serve_requests(connection, 1).request;
}

ProtocolHandler::Answered ProtocolHandler::serve_requests(Connection& connection,
                                                          std::int32_t max_chunks) {
    std::string word = connection.read_line();
    if (ReceiverHold* hold = connection.offer_hold()) hold->heard();
    upper_case_ascii_letters(word);
    if (word == kBeginWord) {
        answer_begin(connection);
        return {Request::begin, 1};
    }
    if (word == kEndWord) {
        const bool ended_offer = transfer_.end_offer(connection.offer_hold(), on_end_);
        return {Request::end, 1, 0, 0, ended_offer};
    }
    if (word == kCancelWord) {
        transfer_.set_status(StatusKind::cancelled);
        return {Request::cancel, 1};
    }
    return answer_offsets(connection, word, max_chunks);
}

void ProtocolHandler::answer_begin(Connection& connection) {
    const Transfer::Header header = transfer_.header();
    // Claimed before the header leaves: an END that another receiver sends
    // once this one has its header must find the claim. A BEGIN again
    // within the same arming keeps the claim it has.
    if (connection.begun_arming() != header.arming) {
        connection.remember_arming(transfer_.hold_offer(header.arming));
    }
    connection.write_line(header_line_text(header.size, header_file_name(header.name_path)));
    transfer_.set_status(StatusKind::preparing);
}

namespace {

// The offset lines of a run: the first, read as usual, and those peeked
// behind it that ask for the chunks that follow, upper-cased as the position
// text shows them.
class RunLines {
public:
    RunLines(const std::string& first_word, std::int64_t first_offset)
        : first_word_(first_word), next_offset_(first_offset) {
        advance_offset();
    }

    // Adds the lines already buffered that continue the run, up to
    // max_chunks lines in all.
    void gather(const Connection& connection, std::int32_t max_chunks) {
        std::size_t position = 0;
        std::string_view line;
        while (count_ < max_chunks && next_offset_ && connection.peek_line(position, line)) {
            // Letters read alike in either case.
            const std::optional<std::int64_t> offset = parse_integer_text64(line);
            if (!offset || *offset != *next_offset_) break;
            peeked_words_.append(line);
            word_ends_[static_cast<std::size_t>(count_)] = peeked_words_.size();
            line_ends_[static_cast<std::size_t>(count_)] = position;
            ++count_;
            advance_offset();
        }
        upper_case_ascii_letters(peeked_words_);
    }

    std::int32_t count() const { return count_; }
    // Where the peeked lines of the first `chunks` end.
    std::size_t line_end(std::int32_t chunks) const {
        return line_ends_[static_cast<std::size_t>(chunks - 1)];
    }
    // The command words of the first `chunks` lines, in `words`.
    std::span<const std::string_view> words(std::int32_t chunks,
                                            std::span<std::string_view> words) const {
        words[0] = first_word_;
        std::size_t begin = 0;
        for (std::size_t chunk = 1; chunk < static_cast<std::size_t>(chunks); ++chunk) {
            words[chunk] = std::string_view(peeked_words_).substr(begin, word_ends_[chunk] - begin);
            begin = word_ends_[chunk];
        }
        return words.first(static_cast<std::size_t>(chunks));
    }

private:
    // No offset follows the largest.
    void advance_offset() {
        if (!next_offset_) return;
        if (*next_offset_ > std::numeric_limits<std::int64_t>::max() - kMaxChunkSize) {
            next_offset_.reset();
        } else {
            *next_offset_ += kMaxChunkSize;
        }
    }

    const std::string& first_word_;
    std::optional<std::int64_t> next_offset_;
    std::int32_t count_ = 1;
    std::string peeked_words_;
    // Entry 0 belongs to the first line, which was taken already.
    std::array<std::size_t, kMaxRunChunks> word_ends_;
    std::array<std::size_t, kMaxRunChunks> line_ends_;
};

}  // namespace

ProtocolHandler::Answered ProtocolHandler::answer_offsets(Connection& connection,
                                                          const std::string& word,
                                                          std::int32_t max_chunks) {
    const std::int64_t offset = integer_text_to_int64(word);
    RunLines run(word, offset);
    run.gather(connection, std::clamp(max_chunks, 1, kMaxRunChunks));
    // A copy in the connection's own buffer, checked after it was read, goes
    // out: neither the file nor the transfer's lock is held while the
    // receiver takes its time.
    const Transfer::Chunks chunks = transfer_.read_chunks(
        offset, run.count(), connection.begun_arming(),
        connection.run_buffer(static_cast<std::size_t>(run.count()) * kMaxChunkSize));
    const auto bytes = static_cast<std::int64_t>(chunks.bytes.size());
    const Answered answered{Request::chunk, chunks.count, bytes, offset + bytes};
    if (chunks.count == 1) {
        const std::string_view only_word = word;
        send_chunks(connection, chunks.bytes, std::span(&only_word, 1));
        return answered;
    }
    connection.take_peeked_lines(run.line_end(chunks.count));
    std::array<std::string_view, kMaxRunChunks> word_space;
    send_chunks(connection, chunks.bytes, run.words(chunks.count, word_space));
    return answered;
}

void ProtocolHandler::send_chunks(Connection& connection, std::span<const char> bytes,
                                  std::span<const std::string_view> words) {
    const auto last_length = static_cast<std::int32_t>(
        bytes.size() - (words.size() - 1) * static_cast<std::size_t>(kMaxChunkSize));
    std::size_t went = 0;
    try {
        if (!bytes.empty()) connection.write_run(bytes, went);
    } catch (const Error&) {
        // The chunks that left whole were answered: their effects come
        // before the failure ends the connection.
        const auto whole = static_cast<std::size_t>(went / kMaxChunkSize);
        if (whole > 0) transfer_.report_chunks_sent(words.first(whole), kMaxChunkSize);
        throw;
    }
    transfer_.report_chunks_sent(words, last_length);
}

}  // namespace filesend
