#pragma once
// A connected TCP pair on 127.0.0.1: the accepted side as a Socket for the
// code under test, the other side as a loopback client.

#include <chrono>

#include "socket/socket.h"
#include "tests/support/loopback_client.h"

namespace filesend::test_support {

struct LoopbackPair {
    Socket accepted;
    LoopbackClient client;
};

// The accepted side gets a receive timeout, so that a read that should not
// block fails the test with an error instead of hanging it.
LoopbackPair make_loopback_pair(std::chrono::milliseconds accepted_receive_timeout);

}  // namespace filesend::test_support
