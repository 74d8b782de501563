#pragma once
// Answers one client line: BEGIN, END, CANCEL or a byte offset.

#include <string>
#include <string_view>

#include "core/connection.h"
#include "core/transfer.h"
#include "core/transfer_display.h"

namespace filesend {

class ProtocolHandler {
public:
    ProtocolHandler(Transfer& transfer, TransferDisplay& display, TransferWindow& window);

    // Reads exactly one line from the connection and answers it. Catches
    // nothing: every failure leaves as the exception of its kind.
    void execute(Connection& connection);

private:
    void answer_begin(Connection& connection);
    void answer_end();
    void answer_offset(Connection& connection, std::string_view word);

    Transfer& transfer_;
    TransferDisplay& display_;
    TransferWindow& window_;
};

// "<size>|<name>" where the name is what follows the last '/' or '\' of the
// path, CR and LF made '_' so that no name can split the header line.
std::string header_line_text(std::int64_t size, std::string_view path);

}  // namespace filesend
