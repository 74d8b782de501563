#include "core/protocol_handler.h"

#include <algorithm>

#include "core/command_word.h"
#include "core/integer_text.h"
#include "core/status_texts.h"

namespace filesend {

std::string header_line_text(std::int64_t size, std::string_view path) {
    const std::size_t separator = path.find_last_of("/\\");
    std::string name(separator == std::string_view::npos ? path : path.substr(separator + 1));
    std::replace(name.begin(), name.end(), '\r', '_');
    std::replace(name.begin(), name.end(), '\n', '_');
    return std::to_string(size) + '|' + name;
}

ProtocolHandler::ProtocolHandler(Transfer& transfer, TransferDisplay& display,
                                 TransferWindow& window)
    : transfer_(transfer), display_(display), window_(window) {}

void ProtocolHandler::execute(Connection& connection) {
    std::string word = connection.read_line();
    make_command_word(word);
    if (word == "BEGIN") {
        answer_begin(connection);
    } else if (word == "END") {
        answer_end();
    } else if (word == "CANCEL") {
        display_.set_status_text(kStatusCancelled);
    } else {
        answer_offset(connection, word);
    }
}

void ProtocolHandler::answer_begin(Connection& connection) {
    const std::int64_t size = transfer_.served_file_size();
    connection.write_line(header_line_text(size, window_.file_name_text()));
    display_.set_status_text(kStatusPreparing);
}

void ProtocolHandler::answer_end() {
    window_.press_cancel();
    display_.set_status_text(kStatusCompleted);
}

void ProtocolHandler::answer_offset(Connection& connection, std::string_view word) {
    const std::int64_t offset = integer_text_to_int64(word);
    const std::span<char> buffer = connection.send_buffer();
    // The chunk is read under the file's lock, which is let go before the send.
    const Chunk chunk = transfer_.read_chunk(offset, connection.recv_buffer_size(), buffer);
    if (chunk.length > 0) {
        connection.write_bytes(buffer.first(static_cast<std::size_t>(chunk.length)));
    }
    show_position_text(display_, word, chunk.file_size);
    transfer_.advance_progress(chunk.length);
}

}  // namespace filesend
