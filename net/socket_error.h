#pragma once
// Socket failures are reported in the numbering and wording that clients and
// users of this program know (10053, 10054, ...), whatever the platform's own
// errno values are.

#include <string>

#include "core/errors.h"

namespace filesend {

struct SocketErrorInfo {
    int number;
    std::string text;
};

// The reported number and text for an errno value; an errno without a
// counterpart keeps its own number and the system's text.
SocketErrorInfo socket_error_info(int errno_value);

// "Socket Error # %d\r\n%s".
std::string socket_error_message(int number, const std::string& text);

// The error for a failed socket call whose errno is given.
SocketError socket_error(int errno_value);

// Reported numbers that the connection and listener rules look at.
inline constexpr int kWsaInterrupted = 10004;
inline constexpr int kWsaNotSocket = 10038;
inline constexpr int kWsaAddressInUse = 10048;
inline constexpr int kWsaConnectionAborted = 10053;
inline constexpr int kWsaConnectionReset = 10054;
inline constexpr int kWsaShutdown = 10058;

}  // namespace filesend
