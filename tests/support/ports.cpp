/*
 * Gets a port by listening on it; free_port drops its temporary listener before returning.
 */
#include "tests/support/ports.h"

namespace filesend::test_support {

ListeningSocket::ListeningSocket()
    : socket_(TestSocket::listen_on_loopback(1)), port_(socket_.local_port()) {}

std::uint16_t free_port() { return ListeningSocket().port(); }

}  // namespace filesend::test_support
