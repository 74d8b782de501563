#pragma once
// What the system's table of TCP connections tells of this host's connects:
// a test waits on a connect that is really under way, rather than sleeping
// for long enough that it probably is.

#include <cstdint>

namespace filesend::test_support {

// Whether a connect to `port` of 127.0.0.1 has sent its opening handshake
// and waits for the answer. False where the table cannot be read.
bool connect_waiting_for(std::uint16_t port);

}  // namespace filesend::test_support
