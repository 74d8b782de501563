#pragma once
// Answers one client line: BEGIN, END, CANCEL or a byte offset.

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
};

}  // namespace filesend
