#pragma once
// Failures of the receiving side: connection, header line, early close.

#include <cstddef>
#include <cstdint>
#include <string>
#include <utility>

#include "base/error.h"
#include "socket/connect.h"

namespace filesend {

class FetchError : public Error {
public:
    explicit FetchError(const std::string& message) : Error("FetchError", message) {}
};

// Connecting failed, and why, as far as the system tells it.
class FetchConnectFailed : public FetchError {
public:
    using Reason = ConnectFailed::Reason;
    FetchConnectFailed(const std::string& message, Reason reason)
        : FetchError(message), reason_(reason) {}
    Reason reason() const { return reason_; }

private:
    Reason reason_;
};

// The receive timeout ran out with no byte from the server.
class FetchTimeout : public FetchError {
public:
    using FetchError::FetchError;
};

// The server ended the connection under a send or a receive (a reset, a
// broken pipe); `reason` is the system's text for it.
class FetchPeerGone : public FetchError {
public:
    FetchPeerGone(const std::string& message, std::string reason)
        : FetchError(message), reason_(std::move(reason)) {}
    const std::string& reason() const { return reason_; }

private:
    std::string reason_;
};

// The server ended the connection after BEGIN before a byte of the header
// line: it offers no file (none is being sent, or the offer ended).
class FetchNothingOffered : public FetchError {
public:
    using FetchError::FetchError;
};

// The connection ended (closed or reset by the server) before the chunk at
// `offset` was whole; `bytes_arrived` of it had come.
class FetchConnectionEnded : public FetchError {
public:
    FetchConnectionEnded(const std::string& message, std::int64_t offset, std::size_t bytes_arrived)
        : FetchError(message), offset_(offset), bytes_arrived_(bytes_arrived) {}
    std::int64_t offset() const { return offset_; }
    std::size_t bytes_arrived() const { return bytes_arrived_; }

private:
    std::int64_t offset_;
    std::size_t bytes_arrived_;
};

// Writing the received bytes out failed after the output had taken
// `accepted` of them (a reader that stopped, a full disk).
class FetchWriteCutShort : public FetchError {
public:
    FetchWriteCutShort(const std::string& message, std::size_t accepted)
        : FetchError(message), accepted_(accepted) {}
    std::size_t accepted() const { return accepted_; }

private:
    std::size_t accepted_;
};

}  // namespace filesend
