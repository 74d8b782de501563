#include "client/fetch_client.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <stdexcept>
#include <string_view>

#include "client/fetch_error.h"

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

}  // namespace

FetchClient::FetchClient(const std::string& host, std::uint16_t port,
                         std::chrono::milliseconds connect_timeout)
    : socket_(host, port, connect_timeout), buffer_(kReceiveBufferSize) {}

void FetchClient::set_receive_timeout(std::chrono::milliseconds timeout) {
    socket_.set_receive_timeout(timeout);
}

FileHeader FetchClient::begin() {
    socket_.send_all("BEGIN\n");
    for (;;) {
        const std::string_view pending(buffer_.data() + data_begin_, buffered());
        const std::size_t lf = pending.find('\n');
        if (lf != std::string_view::npos) {
            std::string_view line = pending.substr(0, lf);
            if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
            if (line.size() > kMaxHeaderLineLength) break;
            FileHeader header = parse_header_line(line);
            data_begin_ += lf + 1;
            header_ = header;
            return header;
        }
        // Room for a CR still waiting for its LF.
        if (pending.size() > kMaxHeaderLineLength + 1) break;
        if (receive_more(kMaxHeaderLineLength + 2, kWaitingForHeader) == 0) {
            throw FetchError("The connection closed before the header line arrived");
        }
    }
    throw FetchError("The server's header line is longer than " +
                     std::to_string(kMaxHeaderLineLength) + " bytes");
}

std::int64_t FetchClient::chunk_length(std::int64_t offset) const {
    return std::min(kChunkSize, header_->size - offset);
}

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

std::size_t FetchClient::receive_more(std::size_t wanted, std::int64_t waiting_offset) {
    if (buffer_.size() - data_begin_ < wanted) {
        std::memmove(buffer_.data(), buffer_.data() + data_begin_, buffered());
        data_end_ -= data_begin_;
        data_begin_ = 0;
    }
    try {
        const std::size_t got = socket_.receive(std::span<char>(buffer_).subspan(data_end_));
        data_end_ += got;
        return got;
    } catch (const FetchTimeout& silence) {
        throw FetchTimeout(std::string(silence.what()) + " while waiting for " +
                           waiting_text(waiting_offset));
    } catch (const FetchError& failure) {
        const std::string message =
            std::string(failure.what()) + " while waiting for " + waiting_text(waiting_offset);
        if (waiting_offset < 0) throw FetchError(message);
        throw FetchConnectionEnded(message, waiting_offset, buffered());
    }
}

void FetchClient::fetch(std::int64_t from, std::int64_t to, int depth,
                        const ChunkHandler& on_chunk) {
    if (!header_) throw std::logic_error("FetchClient::fetch before begin()");
    if (from < 0 || from > to || to > header_->size) {
        throw std::invalid_argument("Range [" + offset_text(from) + ", " + offset_text(to) +
                                    ") is outside the file of " + offset_text(header_->size) +
                                    " bytes");
    }
    if (depth < 1) throw std::invalid_argument("The request depth must be at least 1");
    requests_.reserve(static_cast<std::size_t>(depth) * (kOffsetTextRoom + 1));

    std::int64_t next_request = from;
    std::int64_t next_chunk = from;
    int in_flight = 0;
    while (next_chunk < to) {
        while (in_flight < depth && next_request < to) {
            queue_request(next_request);
            next_request += kChunkSize;
            ++in_flight;
        }
        flush_requests();

        const auto wanted = static_cast<std::size_t>(chunk_length(next_chunk));
        if (buffered() < wanted && receive_more(wanted, next_chunk) == 0) {
            throw FetchConnectionEnded(
                "The connection closed at offset " + offset_text(next_chunk) + ": " +
                    std::to_string(buffered()) + " of " + std::to_string(wanted) +
                    " bytes of that chunk had arrived",
                next_chunk, buffered());
        }
        // Hand over every chunk that is complete before asking for more, so
        // that the requests they free go out together in one send.
        while (next_chunk < to) {
            const auto length = static_cast<std::size_t>(chunk_length(next_chunk));
            if (buffered() < length) break;
            const auto useful = static_cast<std::size_t>(
                std::min<std::int64_t>(static_cast<std::int64_t>(length), to - next_chunk));
            on_chunk(next_chunk, std::span<const char>(buffer_.data() + data_begin_, useful));
            data_begin_ += length;
            next_chunk += kChunkSize;
            --in_flight;
        }
        if (data_begin_ == data_end_) data_begin_ = data_end_ = 0;
    }
    if (buffered() != 0) {
        throw FetchError("The server sent " + std::to_string(buffered()) +
                         " bytes more than were asked for");
    }
}

void FetchClient::end() { socket_.send_all("END\n"); }

}  // namespace filesend
