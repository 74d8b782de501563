#include "receive/receive_failure.h"

namespace filesend {
namespace {

// 傳送! is the send window's button; filesend-serve has none and offers its
// file from its start.
constexpr const char* kNothingOfferedAdvice =
    "; ask the sender's user to press 傳送! in the send window (or to start filesend-serve "
    "with the file), then run the same command again";

ReceiveFailureKind connect_failure_kind(FetchConnectFailed::Reason reason) {
    switch (reason) {
        case FetchConnectFailed::Reason::refused:
            return ReceiveFailureKind::refused;
        case FetchConnectFailed::Reason::timed_out:
            return ReceiveFailureKind::timed_out;
        case FetchConnectFailed::Reason::unreachable:
            return ReceiveFailureKind::unreachable;
        case FetchConnectFailed::Reason::other:
            break;
    }
    return ReceiveFailureKind::other;
}

}  // namespace

ReceiveFailureKind failure_kind(const FetchError& failure) {
    if (const auto* typed = dynamic_cast<const ReceiveFailure*>(&failure)) return typed->kind();
    if (const auto* connect = dynamic_cast<const FetchConnectFailed*>(&failure)) {
        return connect_failure_kind(connect->reason());
    }
    if (dynamic_cast<const FetchNothingOffered*>(&failure) != nullptr) {
        return ReceiveFailureKind::nothing_offered;
    }
    if (dynamic_cast<const FetchTimeout*>(&failure) != nullptr)
        return ReceiveFailureKind::timed_out;
    if (dynamic_cast<const FetchConnectionEnded*>(&failure) != nullptr ||
        dynamic_cast<const FetchPeerGone*>(&failure) != nullptr) {
        return ReceiveFailureKind::sender_went_away;
    }
    if (dynamic_cast<const FetchWriteCutShort*>(&failure) != nullptr) {
        return ReceiveFailureKind::other;
    }
    return ReceiveFailureKind::protocol;
}

ReceiveFailure as_receive_failure(const FetchError& failure, std::optional<FoundPart> part_kept) {
    if (const auto* typed = dynamic_cast<const ReceiveFailure*>(&failure); typed && !part_kept) {
        return *typed;
    }
    const ReceiveFailureKind kind = failure_kind(failure);
    if (kind == ReceiveFailureKind::nothing_offered) {
        return ReceiveFailure::advised(kind, failure.what(), kNothingOfferedAdvice,
                                       std::move(part_kept));
    }
    return ReceiveFailure(kind, failure.what(), std::move(part_kept));
}

}  // namespace filesend
