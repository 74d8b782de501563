#pragma once
// Reading the receive window's host and port boxes, with the refusals of
// filesend-fetch's HOST and --port.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.h"

namespace filesend {

// The host box's text cannot name a sender.
class BadSenderAddress : public Error {
public:
    explicit BadSenderAddress(const std::string& message) : Error("BadSenderAddress", message) {}
};

struct SenderAddress {
    std::string host{};
    std::optional<std::uint16_t> port{};  // given after the host as HOST:PORT

    bool operator==(const SenderAddress&) const = default;
};

// HOST, HOST:PORT or an IPv4 address, blanks around it ignored. Throws
// BadSenderAddress for an empty box, blanks inside, or more than one ":"
// (IPv6 is not spoken); a PORT as the port box is read.
SenderAddress sender_address(std::string_view text);

// The port box, read as filesend-fetch reads --port: a whole number from 1
// to 65535 and nothing else. Throws NotANumber "The port must be a number:
// <text>" or PortOutOfRange "Port <n> is outside 1 to 65535".
std::uint16_t receive_port(std::string_view text);

// "host:port", as the recent senders list and the status bar show a sender.
std::string sender_text(const std::string& host, std::uint16_t port);

// The list with the sender first, once, at most kRecentSenders long.
inline constexpr std::size_t kRecentSenders = 8;
std::vector<std::string> with_recent_sender(std::vector<std::string> senders,
                                            const std::string& sender);

}  // namespace filesend
