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

#include <cstdio>
#include <cstdlib>
#include <exception>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "bench/in_process_service.h"
#include "bench/lean_server.h"
#include "bench/proc_status.h"
#include "bench/test_file.h"
#include "client/fetch_client.h"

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

int usage() {
    std::fprintf(stderr,
                 "usage: bench_peer make-file FILE MIB | serve FILE | serve-lean FILE"
                 " | fetch PORT DEPTH PASSES"
                 " | idle-clients PORT N\n");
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
