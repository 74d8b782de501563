#pragma once
// Loopback ports for the tests: one that nothing listens on, and a socket
// that holds one.

#include <cstdint>

#include "tests/support/test_socket.h"

namespace filesend::test_support {

// Listens on 127.0.0.1 at a port the system chose, until destroyed.
class ListeningSocket {
public:
    ListeningSocket();
    std::uint16_t port() const { return port_; }

private:
    TestSocket socket_;
    std::uint16_t port_ = 0;
};

// A port nothing listens on at the moment of the call.
std::uint16_t free_port();

}  // namespace filesend::test_support
