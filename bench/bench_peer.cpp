// The two sides of the service in separate processes, so that one side can
// run under strace or valgrind while the other runs at full speed, and so
// that a thousand clients' buffers stay out of the service's memory figures.
//
//   bench_peer make-file FILE MIB      write a test file of MIB MiB
//   bench_peer serve FILE              serve FILE; print the port; stop at EOF on stdin
//   bench_peer serve-lean FILE         the same with the lean pread + send server
//                                      (bench/lean_server.h), the sender's yardstick
//   bench_peer fetch PORT DEPTH PASSES fetch the whole file PASSES times over one
//                                      connection; print the chunks
//   bench_peer idle-clients PORT N     N clients, each after BEGIN and one chunk;
//                                      print "ready N"; close them at EOF on stdin
//   bench_peer stream-serve FILE       send FILE as one plain TCP stream (no protocol)
//                                      to each client in turn; print the port; stop at
//                                      EOF on stdin
//   bench_peer stream-fetch PORT OUT   receive such a stream into the new file OUT

#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "base/system_error_text.h"
#include "base/unique_fd.h"
#include "bench/in_process_service.h"
#include "bench/lean_server.h"
#include "bench/proc_status.h"
#include "bench/test_file.h"
#include "client/fetch_client.h"
#include "tests/support/test_socket.h"

namespace filesend::bench {
namespace {

constexpr std::chrono::milliseconds kReceiveTimeout{10000};

void wait_for_end_of_stdin() {
    std::string ignored;
    while (std::getline(std::cin, ignored)) {
    }
}

int make_file(const std::string& path, long mib) {
    make_test_file(path, static_cast<std::int64_t>(mib) << 20);
    return 0;
}

int serve(const std::string& path) {
    InProcessService service(path);
    std::printf("%u\n", static_cast<unsigned>(service.port()));
    std::fflush(stdout);
    wait_for_end_of_stdin();
    std::fprintf(stderr, "serve: %llu display changes\n",
                 static_cast<unsigned long long>(service.display_changes()));
    return 0;
}

int serve_lean(const std::string& path) {
    const LeanServer server(path);
    std::printf("%u\n", static_cast<unsigned>(server.port()));
    std::fflush(stdout);
    wait_for_end_of_stdin();
    return 0;
}

// One connection for every pass, so that a traced server's figures hold one
// connection's set-up and end however many chunks follow.
int fetch(std::uint16_t port, int depth, int passes) {
    FetchClient client("127.0.0.1", port);
    client.set_receive_timeout(kReceiveTimeout);
    const FileHeader header = client.begin();
    std::int64_t chunks = 0;
    for (int pass = 0; pass < passes; ++pass) {
        client.fetch(0, header.size, depth,
                     [&chunks](std::int64_t, std::span<const char>) { ++chunks; });
    }
    std::printf("%lld\n", static_cast<long long>(chunks));
    return 0;
}

int idle_clients(std::uint16_t port, int count) {
    raise_open_file_limit();
    std::vector<FetchClient> clients;
    clients.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        FetchClient& client = clients.emplace_back("127.0.0.1", port);
        client.set_receive_timeout(kReceiveTimeout);
        const FileHeader header = client.begin();
        const std::int64_t one_chunk = std::min(header.size, FetchClient::kChunkSize);
        client.fetch(0, one_chunk, 1, [](std::int64_t, std::span<const char>) {});
    }
    std::printf("ready %d\n", count);
    std::fflush(stdout);
    wait_for_end_of_stdin();
    return 0;
}

constexpr std::size_t kStreamBlock = 256 * 1024;

UniqueFd open_or_throw(const std::string& path, int flags) {
    UniqueFd file(::open(path.c_str(), flags | O_CLOEXEC, 0644));
    if (!file.valid()) throw std::runtime_error("open " + path + ": " + system_error_text(errno));
    return file;
}

void stream_file(const test_support::TestSocket& client, const std::string& path) {
    const UniqueFd file = open_or_throw(path, O_RDONLY);
    std::vector<char> block(kStreamBlock);
    for (off_t offset = 0;;) {
        const ssize_t got = ::pread(file.get(), block.data(), block.size(), offset);
        if (got <= 0) return;
        if (!client.send_all({block.data(), static_cast<std::size_t>(got)})) return;
        offset += got;
    }
}

// The yardstick of a fetch through a slow link: the same bytes with no
// protocol, each client served whole before the next.
int stream_serve(const std::string& path) {
    using test_support::TestSocket;
    const TestSocket listener = TestSocket::listen_on_loopback(16);
    std::printf("%u\n", static_cast<unsigned>(listener.local_port()));
    std::fflush(stdout);
    std::atomic<bool> stopping{false};
    std::jthread server([&] {
        while (!stopping) {
            if (!listener.wait_readable(std::chrono::milliseconds(100))) continue;
            const TestSocket client = listener.accept();
            if (!client.is_open()) continue;
            client.set_timeouts(kReceiveTimeout);
            client.set_no_delay();
            stream_file(client, path);
        }
    });
    wait_for_end_of_stdin();
    stopping = true;
    return 0;
}

int stream_fetch(std::uint16_t port, const std::string& out) {
    using test_support::TestSocket;
    const UniqueFd file = open_or_throw(out, O_WRONLY | O_CREAT | O_EXCL);
    const TestSocket socket = TestSocket::open_tcp();
    socket.connect_loopback(port);
    socket.set_timeouts(kReceiveTimeout);
    std::vector<char> block(kStreamBlock);
    long long total = 0;
    for (;;) {
        const test_support::Received got = socket.receive(block.data(), block.size());
        if (got.end_of_stream) break;
        for (std::size_t done = 0; done < got.count;) {
            const ssize_t wrote = ::write(file.get(), block.data() + done, got.count - done);
            if (wrote < 0)
                throw std::runtime_error("write " + out + ": " + system_error_text(errno));
            done += static_cast<std::size_t>(wrote);
        }
        total += static_cast<long long>(got.count);
    }
    std::printf("%lld\n", total);
    return 0;
}

int usage() {
    std::fprintf(stderr,
                 "usage: bench_peer make-file FILE MIB | serve FILE | serve-lean FILE"
                 " | fetch PORT DEPTH PASSES"
                 " | idle-clients PORT N | stream-serve FILE | stream-fetch PORT OUT\n");
    return 2;
}

int run(const std::vector<std::string_view>& args) {
    const auto number = [&](std::size_t i) { return std::stol(std::string(args.at(i))); };
    const auto port = [&](std::size_t i) { return static_cast<std::uint16_t>(number(i)); };
    if (args.size() == 3 && args[0] == "make-file") {
        return make_file(std::string(args[1]), number(2));
    }
    if (args.size() == 2 && args[0] == "serve") return serve(std::string(args[1]));
    if (args.size() == 2 && args[0] == "serve-lean") return serve_lean(std::string(args[1]));
    if (args.size() == 4 && args[0] == "fetch") {
        return fetch(port(1), static_cast<int>(number(2)), static_cast<int>(number(3)));
    }
    if (args.size() == 3 && args[0] == "idle-clients") {
        return idle_clients(port(1), static_cast<int>(number(2)));
    }
    if (args.size() == 2 && args[0] == "stream-serve") return stream_serve(std::string(args[1]));
    if (args.size() == 3 && args[0] == "stream-fetch") {
        return stream_fetch(port(1), std::string(args[2]));
    }
    return usage();
}

}  // namespace
}  // namespace filesend::bench

int main(int argc, char** argv) {
    try {
        return filesend::bench::run(std::vector<std::string_view>(argv + 1, argv + argc));
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "bench_peer: %s\n", failure.what());
        return 1;
    }
}
