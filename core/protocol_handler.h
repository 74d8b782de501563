#pragma once
// Answers one client line: BEGIN, END, CANCEL or a byte offset.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "core/connection.h"
#include "core/transfer.h"

namespace filesend {

// What a receiver's line asked for.
enum class Request { begin, end, cancel, chunk };

// The most chunks answered together: 2 MiB read and sent at once.
inline constexpr std::int32_t kMaxRunChunks = 64;

class ProtocolHandler {
public:
    ProtocolHandler(Transfer& transfer, OnEnd on_end);

    // What one call answered: the request of the line it read, how many
    // lines it answered (more than one only for a run of chunks) and, for
    // chunks, the bytes sent and the offset just past the last of them.
    struct Answered {
        Request request;
        std::int32_t lines;
        std::int64_t bytes = 0;
        std::int64_t reached = 0;
        // For END: whether it ended the offer (see Transfer::end_offer).
        bool ended_offer = false;
    };

    // Reads exactly one line from the connection and answers it. Catches
    // nothing: every failure leaves as the exception of its kind.
    Request serve_request(Connection& connection);

    // As serve_request, and an offset line takes with it the offset lines
    // already received whole behind it that ask for the chunks that follow
    // it, up to max_chunks in all: they are read together, sent in one write
    // and reported in order. The bytes sent are those of answering the lines
    // one at a time; a line that does not continue the run is left for the
    // next call. A write that fails part way reports the chunks that went
    // whole before the failure leaves.
    Answered serve_requests(Connection& connection, std::int32_t max_chunks = kMaxRunChunks);

private:
    void answer_begin(Connection& connection);
    Answered answer_offsets(Connection& connection, const std::string& word,
                            std::int32_t max_chunks);
    // Sends the chunks read for the words' lines in one write and reports
    // those that went whole.
    void send_chunks(Connection& connection, std::span<const char> bytes,
                     std::span<const std::string_view> words);

    Transfer& transfer_;
    const OnEnd on_end_;
};

}  // namespace filesend
