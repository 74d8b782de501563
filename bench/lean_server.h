#pragma once
// The yardstick for the sender's cost: a minimal server of the same
// protocol that does only what every server of it must. One thread per
// connection, one receive of up to 32 KiB cut into lines, BEGIN answered
// with the header, each offset with a pread into one buffer and one send.
// No status, no progress, no locks, no checks of the file, no held-back
// replies; END and CANCEL are ignored.

#include <cstdint>
#include <filesystem>
#include <thread>
#include <vector>

#include "base/unique_fd.h"
#include "tests/support/test_socket.h"

namespace filesend::bench {

class LeanServer {
public:
    // Serves the file on 127.0.0.1 at a port the system chooses.
    explicit LeanServer(const std::filesystem::path& path);
    // Stops accepting and waits for the connections to end.
    ~LeanServer();
    LeanServer(const LeanServer&) = delete;
    LeanServer& operator=(const LeanServer&) = delete;

    std::uint16_t port() const { return port_; }

private:
    void accept_loop();

    UniqueFd file_;
    std::int64_t size_ = 0;
    std::string header_;
    std::uint16_t port_ = 0;
    test_support::TestSocket listener_;
    std::vector<std::jthread> connections_;
    std::jthread acceptor_;
};

}  // namespace filesend::bench
