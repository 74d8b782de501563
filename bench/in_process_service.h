#pragma once
// The real service in this process: the transfer core, the protocol handler
// and the TCP server, serving one file on a loopback port the system chose.

#include <cstdint>
#include <filesystem>

#include "bench/counting_display.h"
#include "core/protocol_handler.h"
#include "core/transfer.h"
#include "net/tcp_server.h"

namespace filesend::bench {

class InProcessService {
public:
    // Arms the file and starts listening; throws when either fails.
    explicit InProcessService(const std::filesystem::path& file);
    InProcessService(const InProcessService&) = delete;
    InProcessService& operator=(const InProcessService&) = delete;

    std::uint16_t port() const { return server_.bound_port(); }
    TcpServer& server() { return server_; }
    std::size_t connection_count() const { return server_.connection_count(); }
    const CountingDisplay& display() const { return display_; }

private:
    CountingDisplay display_;
    Transfer transfer_;
    BenchWindow window_;
    ProtocolHandler handler_;
    TcpServer server_;  // last: stops before the handler it calls goes away
};

}  // namespace filesend::bench
