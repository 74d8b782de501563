/*
 * Fetches byte ranges of one file by asking for chunks by offset ahead of their arrival. begin()
 * must come first: it sends the opening word, reads the header line through buffer_ and keeps the
 * header and the measured round trip. fetch() then repeats three steps over a Run: request what
 * the depth allows, receive once into the sink's memory, and hand over the chunks that became
 * whole. Bytes left in buffer_ behind the header line are drained before the socket is read again.
 */
#include "client/fetch_client.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "client/depth_control.h"
#include "client/fetch_error.h"
#include "protocol/command_word.h"

namespace filesend {
namespace {

// The longest offset text: a sign and 19 digits.
constexpr std::size_t kOffsetTextRoom = 20;

std::string offset_text(std::int64_t offset) { return std::to_string(offset); }

// receive_more's waiting_offset while the header line is awaited.
constexpr std::int64_t kWaitingForHeader = -1;

std::string waiting_text(std::int64_t waiting_offset) {
    return waiting_offset < 0 ? std::string("the header line")
                              : "offset " + offset_text(waiting_offset);
}

// The server ended the connection before a byte of the header line: it
// offers no file. `reason`: the system's text when it was a reset.
FetchNothingOffered nothing_offered(const std::string& reason = {}) {
    std::string text = "The sender offers no file: it ended the connection without answering BEGIN";
    if (!reason.empty()) text += " (" + reason + ")";
    return FetchNothingOffered(text);
}

}  // namespace

FetchClient::FetchClient(const std::string& host, std::uint16_t port,
                         std::chrono::milliseconds connect_timeout, const ConnectStopped& stopped)
    : socket_(host, port, connect_timeout, stopped), buffer_(kReceiveBufferSize) {}

void FetchClient::set_receive_timeout(std::chrono::milliseconds timeout) {
    socket_.set_receive_timeout(timeout);
}

FileHeader FetchClient::begin() {
    const auto sent = DepthControl::Clock::now();
    try {
        socket_.send_all(std::string(kBeginWord) + '\n');
    } catch (const FetchPeerGone& gone) {
        throw nothing_offered(gone.reason());
    }
    for (;;) {
        // Searched anew from data_begin_ after each receive. What follows the LF stays in buffer_,
        // and receive_chunk_bytes() later takes it.
        const std::string_view pending(buffer_.data() + data_begin_, buffered());
        const std::size_t lf = pending.find('\n');
        if (lf != std::string_view::npos) {
            std::string_view line = pending.substr(0, lf);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            if (line.size() > kMaxHeaderLineLength) break;
            FileHeader header = parse_header_line(line);
            // Done after the line parsed: if parse_header_line throws, neither data_begin_ nor
            // header_ has changed.
            data_begin_ += lf + 1;
            header_ = header;
            // Runs from before BEGIN was sent to here, and gives DepthControl its first round-trip
            // sample.
            begin_round_trip_ = DepthControl::Clock::now() - sent;
            return header;
        }
        // Room for a CR still waiting for its LF.
        if (pending.size() > kMaxHeaderLineLength + 1) break;
        // Asks for room for the longest line plus CR and LF. A return of 0 is the server's end:
        // with nothing buffered it offers no file, with part of a line the header broke off.
        if (receive_more(kMaxHeaderLineLength + 2, kWaitingForHeader) == 0) {
            if (buffered() == 0) throw nothing_offered();
            throw FetchError("The connection closed before the header line arrived");
        }
    }
    throw FetchError("The server's header line is longer than " +
                     std::to_string(kMaxHeaderLineLength) + " bytes");
}

std::int64_t FetchClient::chunk_length(std::int64_t offset) const {
    // Measured to the end of the file, not of the range, since chunks are expected whole. With
    // chunks of 100 bytes, offset 200 in a file of 250 gives 50.
    return std::min(kChunkSize, header_->size - offset);
}

// Appends one line, the offset in decimal and an LF; nothing goes out before flush_requests(), so
// that many requests share one send. to_chars writes no terminator, so the text ends at
// result.ptr.
void FetchClient::queue_request(std::int64_t offset) {
    char digits[kOffsetTextRoom];
    const auto result = std::to_chars(digits, digits + sizeof digits, offset);
    requests_.append(digits, result.ptr);
    requests_.push_back('\n');
}

void FetchClient::flush_requests() {
    if (requests_.empty()) return;
    socket_.send_all(requests_);
    requests_.clear();
}

// A server that ended the connection may be noticed first by a send: it
// is the same end as a receive would have met.
void FetchClient::send_requests(std::int64_t waiting_offset, std::size_t arrived) {
    try {
        flush_requests();
    } catch (const FetchPeerGone& gone) {
        throw FetchConnectionEnded("The server ended the connection (" + gone.reason() +
                                       ") while waiting for " + waiting_text(waiting_offset),
                                   waiting_offset, arrived);
    }
}

std::size_t FetchClient::receive_more(std::size_t wanted, std::int64_t waiting_offset) {
    // Moves the unread bytes to the front when the space from data_begin_ on is too short for
    // `wanted`; memmove, since the old and the new place may overlap.
    if (buffer_.size() - data_begin_ < wanted) {
        std::memmove(buffer_.data(), buffer_.data() + data_begin_, buffered());
        data_end_ -= data_begin_;
        data_begin_ = 0;
    }
    const std::size_t got =
        receive_explained(std::span<char>(buffer_).subspan(data_end_), waiting_offset, buffered());
    data_end_ += got;
    return got;
}

std::size_t FetchClient::receive_explained(std::span<char> into, std::int64_t waiting_offset,
                                           std::size_t arrived) {
    try {
        return socket_.receive(into);
    } catch (const FetchTimeout& silence) {
        // This handler must stand before the FetchError one, which would catch a FetchTimeout as
        // well.
        throw FetchTimeout(std::string(silence.what()) + " while waiting for " +
                           waiting_text(waiting_offset));
    } catch (const FetchError& failure) {
        // While the header is awaited, a peer gone before a byte came means no file offered, and
        // another failure stays a plain FetchError. During a fetch the failure becomes a
        // FetchConnectionEnded with the chunk's offset and the count of bytes pending from there.
        const auto* gone = dynamic_cast<const FetchPeerGone*>(&failure);
        if (waiting_offset < 0 && gone != nullptr && arrived == 0) {
            throw nothing_offered(gone->reason());
        }
        const std::string message =
            std::string(failure.what()) + " while waiting for " + waiting_text(waiting_offset);
        if (waiting_offset < 0) throw FetchError(message);
        throw FetchConnectionEnded(message, waiting_offset, arrived);
    }
}

// A server that sends before it is asked has its bytes taken as the first
// ones of the range, as a receive would have brought them.
std::size_t FetchClient::receive_chunk_bytes(std::span<char> into, std::int64_t waiting_offset,
                                             std::size_t arrived) {
    if (buffered() == 0) return receive_explained(into, waiting_offset, arrived);
    const std::size_t count = std::min(buffered(), into.size());
    std::memcpy(into.data(), buffer_.data() + data_begin_, count);
    data_begin_ += count;
    if (data_begin_ == data_end_) data_begin_ = data_end_ = 0;
    return count;
}

void FetchClient::check_range(std::int64_t from, std::int64_t to, std::optional<int> depth) const {
    // Checked first, because the lines below read header_->size. An empty range, with `from` equal
    // to `to`, passes and asks for nothing.
    if (!header_) throw std::logic_error("FetchClient::fetch before begin()");
    if (from < 0 || from > to || to > header_->size) {
        throw std::invalid_argument("Range [" + offset_text(from) + ", " + offset_text(to) +
                                    ") is outside the file of " + offset_text(header_->size) +
                                    " bytes");
    }
    if (depth && *depth < 1) throw std::invalid_argument("The request depth must be at least 1");
}

// Where a fetch of [from, to) stands.
struct FetchClient::Run {
    std::int64_t to;
    std::int64_t next_request;  // the first offset not yet requested
    std::int64_t next_chunk;    // the first chunk not yet whole
    std::size_t pending = 0;    // bytes of it (and beyond) in the sink's memory
    DepthControl control;
};

void FetchClient::fetch(std::int64_t from, std::int64_t to, std::optional<int> depth,
                        ChunkSink& sink) {
    check_range(from, to, depth);
    Run run{
        .to = to,
        .next_request = from,
        .next_chunk = from,
        .control = depth ? DepthControl::fixed(*depth)
                         : DepthControl(kChunkSize, DepthControl::Clock::now(), begin_round_trip_)};
    // Room for the deepest queue, each request up to 20 characters and an LF: a depth of 16 takes
    // 336 bytes.
    requests_.reserve(static_cast<std::size_t>(run.control.most_depth()) * (kOffsetTextRoom + 1));
    // Requests go first: a receive with nothing asked for would wait for bytes that are not
    // coming. A pass may complete no chunk, one or several.
    while (run.next_chunk < to) {
        request_ahead(run);
        receive_into(sink, run);
        take_whole_chunks(sink, run);
    }
    refuse_surplus(run.pending);
}

// The offset requests that keep the depth in flight, in one send.
void FetchClient::request_ahead(Run& run) {
    // What is in flight counts from the first chunk not yet whole. With chunks of 100 bytes,
    // next_chunk 200 and next_request 600, four are out, and a depth of 6 asks for 600 and 700.
    // After the depth shrank, nothing is asked until enough chunks have arrived.
    while (run.next_request < run.to &&
           (run.next_request - run.next_chunk) / kChunkSize < run.control.depth()) {
        queue_request(run.next_request);
        run.next_request += kChunkSize;
    }
    send_requests(run.next_chunk, run.pending);
}

// One receive, straight into the sink's memory behind the bytes pending.
void FetchClient::receive_into(ChunkSink& sink, Run& run) {
    const std::span<char> space = sink.receive_space(run.pending);
    if (space.size() < static_cast<std::size_t>(kChunkSize)) {
        throw std::logic_error("A chunk sink offered less than one chunk");
    }
    // take_whole_chunks() leaves less than one chunk pending, so this span is not empty; an empty
    // one would receive 0 bytes and look like the end of the connection.
    const std::size_t got =
        receive_chunk_bytes(space.subspan(run.pending), run.next_chunk, run.pending);
    if (got == 0) {
        throw FetchConnectionEnded(
            "The connection closed at offset " + offset_text(run.next_chunk) + ": " +
                std::to_string(run.pending) + " of " +
                std::to_string(chunk_length(run.next_chunk)) + " bytes of that chunk had arrived",
            run.next_chunk, run.pending);
    }
    run.pending += got;
}

// Every chunk that is whole goes to the sink at once, so that the requests
// they free go out together in one send.
void FetchClient::take_whole_chunks(ChunkSink& sink, Run& run) {
    std::size_t whole = 0;
    std::size_t useful = 0;
    int chunks = 0;
    while (run.next_chunk < run.to) {
        const auto length = static_cast<std::size_t>(chunk_length(run.next_chunk));
        if (run.pending - whole < length) break;
        // `whole` counts what arrived, `useful` what lies in the range. With chunks of 100 bytes,
        // a file of 1000 and the range [0, 250), three chunks give whole 300 and useful 250, and
        // the sink is not told of the last 50.
        useful = whole + static_cast<std::size_t>(std::min<std::int64_t>(
                             static_cast<std::int64_t>(length), run.to - run.next_chunk));
        whole += length;
        run.next_chunk += kChunkSize;
        ++chunks;
    }
    if (useful > 0) sink.take(useful);
    // A fixed depth ignores on_chunks(), so the clock is not read for it.
    if (chunks > 0 && run.control.follows_link()) {
        run.control.on_chunks(chunks, static_cast<std::int64_t>(whole), DepthControl::Clock::now());
    }
    run.pending -= whole;
}

// Bytes beyond the last chunk, or sent unasked after the header line.
void FetchClient::refuse_surplus(std::size_t pending) const {
    const std::size_t surplus = pending + buffered();
    if (surplus != 0) {
        throw FetchError("The server sent " + std::to_string(surplus) +
                         " bytes more than were asked for");
    }
}

namespace {

// Hands each whole chunk to a handler from the client's own buffer.
class HandlerSink final : public ChunkSink {
public:
    HandlerSink(std::span<char> memory, std::int64_t from,
                const FetchClient::ChunkHandler& on_chunk)
        : memory_(memory), offset_(from), on_chunk_(on_chunk) {}

    std::span<char> receive_space(std::size_t pending) override {
        // Successive receives move on through memory_ without copying until less than a chunk is
        // left. With 250 bytes of memory, chunks of 100 and used_ at 200, 50 are left, so the
        // pending bytes move to the front.
        if (memory_.size() - used_ < static_cast<std::size_t>(FetchClient::kChunkSize)) {
            std::memmove(memory_.data(), memory_.data() + used_, pending);
            used_ = 0;
        }
        return memory_.subspan(used_);
    }

    void take(std::size_t count) override {
        const auto chunk = static_cast<std::size_t>(FetchClient::kChunkSize);
        // A count of 250 with chunks of 100 calls the handler with 100, 100 and 50 bytes. The
        // spans point into memory_, which later receives can overwrite.
        for (std::size_t at = 0; at < count; at += chunk) {
            on_chunk_(offset_, memory_.subspan(used_ + at, std::min(chunk, count - at)));
            offset_ += FetchClient::kChunkSize;
        }
        used_ += count;
    }

private:
    std::span<char> memory_;
    std::size_t used_ = 0;
    std::int64_t offset_;
    const FetchClient::ChunkHandler& on_chunk_;
};

}  // namespace

void FetchClient::fetch(std::int64_t from, std::int64_t to, std::optional<int> depth,
                        const ChunkHandler& on_chunk) {
    // Allocated at the first call that needs it and kept for later ones.
    if (chunk_buffer_.empty()) chunk_buffer_.resize(kReceiveBufferSize);
    HandlerSink sink(chunk_buffer_, from, on_chunk);
    fetch(from, to, depth, sink);
}

void FetchClient::end() {
    try {
        socket_.send_all(std::string(kEndWord) + '\n');
    } catch (const FetchPeerGone& gone) {
        // The same kind of error with its own wording; other failures of send_all pass through
        // unchanged.
        throw FetchPeerGone("The server had ended the connection (" + gone.reason() + ")",
                            gone.reason());
    }
}

}  // namespace filesend
