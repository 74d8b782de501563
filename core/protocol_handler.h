#pragma once
// Answers one client line: BEGIN, END, CANCEL or a byte offset.

#include <cstdint>
#include <string>
#include <string_view>

#include "core/connection.h"
#include "core/transfer.h"

namespace filesend {

// What a receiver's line asked for.
enum class Request { begin, end, cancel, chunk };

// What a receiver's END does besides saying the transfer is complete: the
// window gives the file up, as its Cancel does; a server that keeps serving
// leaves it armed for the next receiver.
enum class OnEnd { release_file, keep_serving };

class ProtocolHandler {
public:
    ProtocolHandler(Transfer& transfer, OnEnd on_end);

    // Reads exactly one line from the connection and answers it. Catches
    // nothing: every failure leaves as the exception of its kind.
    Request serve_request(Connection& connection);

private:
    void answer_begin(Connection& connection);
    void answer_end();
    void answer_offset(Connection& connection, std::string_view word);

    Transfer& transfer_;
    const OnEnd on_end_;
};

}  // namespace filesend
