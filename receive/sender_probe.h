#pragma once
// Why did the connection end mid-transfer? The protocol cannot say, so the
// sender is asked once more, on a new connection: a sender that announces
// the same file and again ends the connection at the same offset without a
// byte can no longer give that file as it was (it changed, or cannot be
// read), and a resume would only end there again. A sender that offers no
// file at all right after the transfer broke has given it up: a sender gives
// up a file that changed while it was served, and the protocol cannot tell
// that from its user's Cancel, so a part cut off so is never taken for a
// clean one (continuing it could mix two versions that the samples of the
// resume check miss).

#include <chrono>
#include <cstdint>
#include <string>

#include "client/header_line.h"

namespace filesend {

class ReceiveStop;

struct SenderAddress {
    std::string host;
    std::uint16_t port = 0;
    std::chrono::milliseconds timeout{0};  // for connecting and for each wait; 0: none
};

// One bounded probe: BEGIN, then `offset` (never END). True when the sender
// answers BEGIN with nothing, or when the header matches `header` and the
// offset ends the connection with no byte; false when the chunk comes, the
// header differs or the sender cannot be reached. A stop ends the probe at once.
bool sender_lost_file(const SenderAddress& sender, const FileHeader& header, std::int64_t offset,
                      ReceiveStop& stop);

}  // namespace filesend
