/*
 * Sorts a caught FetchError by its dynamic type into a ReceiveFailureKind, and rewraps it as a
 * ReceiveFailure with the same text. A failure that already is a ReceiveFailure keeps its kind, so
 * converting it again higher up does not blur it.
 */
#include "receive/receive_failure.h"

namespace filesend {
namespace {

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
    // Tested first: a ReceiveFailure is a FetchError too, and without this would end as protocol
    // below.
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
    // Output that was only partly written is trouble on this side, so it must not fall through to
    // protocol, which blames the sender.
    if (dynamic_cast<const FetchWriteCutShort*>(&failure) != nullptr) {
        return ReceiveFailureKind::other;
    }
    return ReceiveFailureKind::protocol;
}

ReceiveFailure as_receive_failure(const FetchError& failure, std::optional<FoundPart> part_kept) {
    if (const auto* typed = dynamic_cast<const ReceiveFailure*>(&failure)) {
        // With no part given, the copy keeps the part the failure already carries; a given part
        // replaces it.
        if (!part_kept) return *typed;
        return ReceiveFailure(typed->kind(), typed->what(), std::move(part_kept), typed->detail());
    }
    return ReceiveFailure(failure_kind(failure), failure.what(), std::move(part_kept));
}

}  // namespace filesend
