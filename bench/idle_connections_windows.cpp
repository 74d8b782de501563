// What idle connections cost the Windows service: N loopback clients each
// send one line, read its answer and stay connected; the process's memory
// grows by what their connection threads (stacks reserved at
// NativeThread::kConnectionStackSize, committed only as touched) and
// connection buffers take.
//   idle_connections_bench [CLIENTS]   (1000 by default)
// The clients live in this process: their sockets' buffers are the system's,
// not the process's, so they stay out of the figures.
#include <winsock2.h>
#include <ws2tcpip.h>
// After the socket headers, which must come before windows.h.
#include <psapi.h>
#include <windows.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "core/connection.h"
#include "net/native_thread.h"
#include "net/tcp_server.h"

namespace {

constexpr std::uint32_t kLoopback = 0x0100007F;  // 127.0.0.1 in network order

struct Memory {
    double private_kib;
    double working_set_kib;
};

Memory memory_now() {
    PROCESS_MEMORY_COUNTERS_EX counters{};
    GetProcessMemoryInfo(GetCurrentProcess(), reinterpret_cast<PROCESS_MEMORY_COUNTERS*>(&counters),
                         sizeof counters);
    return {counters.PrivateUsage / 1024.0, counters.WorkingSetSize / 1024.0};
}

SOCKET connected_client(std::uint16_t port) {
    const SOCKET client = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = kLoopback;
    if (client == INVALID_SOCKET ||
        ::connect(client, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        std::fprintf(stderr, "connect failed: %d\n", WSAGetLastError());
        std::exit(1);
    }
    return client;
}

// One line out, its answer in: the connection thread has run a turn and
// touched its stack and buffers as a served connection does.
void one_turn(SOCKET client) {
    ::send(client, "0\n", 2, 0);
    char answer[64];
    ::recv(client, answer, sizeof answer, 0);
}

// What a thread that only waits costs on this system, for comparison: under
// Wine a thread brings a large fixed cost of its own, whatever its stack.
double working_set_per_waiting_thread(int count) {
    std::mutex mutex;
    std::condition_variable released;
    bool release = false;
    const Memory before = memory_now();
    {
        std::vector<std::unique_ptr<filesend::NativeThread>> threads;
        for (int i = 0; i < count; ++i) {
            threads.push_back(std::make_unique<filesend::NativeThread>());
            threads.back()->start(
                [&] {
                    std::unique_lock lock(mutex);
                    released.wait(lock, [&] { return release; });
                },
                filesend::NativeThread::kConnectionStackSize);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
        const Memory held = memory_now();
        {
            std::lock_guard lock(mutex);
            release = true;
        }
        released.notify_all();
        return (held.working_set_kib - before.working_set_kib) / count;
    }
}

}  // namespace

int main(int argc, char** argv) {
    const int clients = argc > 1 ? std::atoi(argv[1]) : 1000;
    filesend::TcpServer server;
    server.set_request_handler([](filesend::ConnectionId, filesend::Connection& connection) {
        connection.write_line(connection.read_line() + "|answer");
    });
    server.start(kLoopback, 0);
    // One connection first, so that the figures leave out what the first
    // connection brings once (the system's socket layers, the allocator).
    const SOCKET warm_up = connected_client(server.bound_port());
    one_turn(warm_up);

    const Memory before = memory_now();
    std::vector<SOCKET> held;
    for (int i = 0; i < clients; ++i) {
        held.push_back(connected_client(server.bound_port()));
        one_turn(held.back());
    }
    for (int tries = 0; tries < 1000 && server.connection_count() < held.size() + 1; ++tries) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const Memory after = memory_now();
    const std::size_t count = server.connection_count() - 1;
    std::printf("stack reserved per connection thread: %zu KiB\n",
                filesend::NativeThread::kConnectionStackSize / 1024);
    std::printf("idle connections held: %zu of %d\n", count, clients);
    std::printf("private bytes per idle connection: %.1f KiB\n",
                (after.private_kib - before.private_kib) / static_cast<double>(count));
    std::printf("working set per idle connection: %.1f KiB\n",
                (after.working_set_kib - before.working_set_kib) / static_cast<double>(count));
    std::printf("working set per thread that only waits: %.1f KiB\n",
                working_set_per_waiting_thread(200));

    const auto stop_begin = std::chrono::steady_clock::now();
    server.stop();
    const auto stop_ms = std::chrono::duration_cast<std::chrono::milliseconds>(
                             std::chrono::steady_clock::now() - stop_begin)
                             .count();
    std::printf("stop with %zu idle connections: %lld ms\n", count + 1,
                static_cast<long long>(stop_ms));
    for (const SOCKET client : held) ::closesocket(client);
    ::closesocket(warm_up);
    return 0;
}
