#include "core/protocol_handler.h"

#include <algorithm>

#include "core/header_file_name.h"
#include "core/integer_text.h"
#include "protocol/command_word.h"
#include "protocol/header_line.h"

namespace filesend {

ProtocolHandler::ProtocolHandler(Transfer& transfer, OnEnd on_end)
    : transfer_(transfer), on_end_(on_end) {}

Request ProtocolHandler::serve_request(Connection& connection) {
    std::string word = connection.read_line();
    upper_case_ascii_letters(word);
    if (word == kBeginWord) {
        answer_begin(connection);
        return Request::begin;
    }
    if (word == kEndWord) {
        answer_end();
        return Request::end;
    }
    if (word == kCancelWord) {
        transfer_.set_status(StatusKind::cancelled);
        return Request::cancel;
    }
    answer_offset(connection, word);
    return Request::chunk;
}

void ProtocolHandler::answer_begin(Connection& connection) {
    const Transfer::Header header = transfer_.header();
    connection.write_line(header_line_text(header.size, header_file_name(header.name_path)));
    connection.remember_arming(header.arming);
    transfer_.set_status(StatusKind::preparing);
}

void ProtocolHandler::answer_end() {
    // The very call of the window's Cancel, so that the two never diverge.
    if (on_end_ == OnEnd::release_file) transfer_.cancel();
    transfer_.set_status(StatusKind::complete);
}

void ProtocolHandler::answer_offset(Connection& connection, std::string_view word) {
    const std::int64_t offset = integer_text_to_int64(word);
    // A copy in the connection's own buffer, checked after it was read, goes
    // out: neither the file nor the transfer's lock is held while the
    // receiver takes its time.
    const std::span<const char> chunk =
        transfer_.read_chunk(offset, connection.begun_arming(), connection.send_buffer());
    if (!chunk.empty()) connection.write_bytes(chunk);
    transfer_.report_chunk_sent(word, static_cast<std::int32_t>(chunk.size()));
}

}  // namespace filesend
