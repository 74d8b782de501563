#pragma once
// The kind of a failure of the parts below the receive (the client, the
// files), for a front end that words its own messages.

#include <optional>

#include "client/fetch_error.h"
#include "receive/receive_events.h"

namespace filesend {

// A ReceiveFailure's own kind; for the client's failures: refused,
// unreachable or timed_out for a connect, nothing_offered for a sender that
// ended the connection before its header, timed_out for a silent sender,
// sender_went_away for a connection that ended mid-file or under a send;
// protocol for the rest of the client's, other for anything else.
ReceiveFailureKind failure_kind(const FetchError& failure);

// The failure as a ReceiveFailure of its kind with its text.
ReceiveFailure as_receive_failure(const FetchError& failure,
                                  std::optional<FoundPart> part_kept = std::nullopt);

}  // namespace filesend
