#pragma once
// The few socket calls the baseline stream needs, on 127.0.0.1 only.

#include <chrono>
#include <cstdint>
#include <span>

#include "core/unique_fd.h"

namespace filesend::bench {

using Socket = UniqueFd;

// A listening socket on 127.0.0.1 with a port the system chose.
Socket listen_on_loopback(std::uint16_t& port);
// Waits up to `timeout` for a client (so a failed client cannot hang a run).
Socket accept_client(const Socket& listener, std::chrono::milliseconds timeout);
Socket connect_to_loopback(std::uint16_t port);
// Bounds every blocking receive and send on the socket.
void set_io_timeout(const Socket& socket, std::chrono::milliseconds timeout);
// Sends every byte, continuing after partial sends.
void send_all(const Socket& socket, std::span<const char> bytes);
// One receive; 0 at the end of the stream.
std::size_t receive_some(const Socket& socket, std::span<char> buffer);

}  // namespace filesend::bench
