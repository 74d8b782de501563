// How long a stop of the service takes while many receivers sit idle on it,
// and where that time goes.
//
//   stop_bench [--runs R] [--load K] [N]
//
// N idle receivers (default 10000) connect from a helper process
// (`bench_peer idle-clients`), each after BEGIN and one chunk; then the
// service is stopped. R runs (default 3); K processes (default 0) spin
// throughout, to load the machine on purpose.

#include <signal.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_main.h"
#include "bench/in_process_service.h"
#include "bench/proc_status.h"
#include "bench/stats.h"
#include "bench/test_file.h"
#include "core/errors.h"
#include "tests/support/child_process.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace filesend::bench {
namespace {

using Clock = std::chrono::steady_clock;
using test_support::ChildInput;
using test_support::ChildProcess;
using test_support::TempDir;
using test_support::wait_until;

constexpr std::int64_t kFileSize = 1 << 20;
constexpr auto kConnectLimit = std::chrono::minutes(5);

double milliseconds_between(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double, std::milli>(to - from).count();
}

// Watches the live connection count from its own thread while the stop runs:
// the moment it reads zero is when the last thread left the list.
class EmptyWatch {
public:
    explicit EmptyWatch(const FileService& server)
        : thread_([this, &server](const std::stop_token& stop) { watch(server, stop); }) {}
    // Called after the stop returned; the moment the list was seen empty.
    std::optional<Clock::time_point> emptied() {
        thread_.request_stop();
        thread_.join();
        return emptied_;
    }

private:
    void watch(const FileService& server, const std::stop_token& stop) {
        while (!stop.stop_requested()) {
            if (server.receiver_count() == 0) {
                emptied_ = Clock::now();
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    std::optional<Clock::time_point> emptied_;
    std::jthread thread_;
};

struct StopRun {
    double connect_s = 0;
    double stop_ms = 0;
    double until_empty_ms = -1;  // -1: never seen empty before the stop returned
    bool timed_out = false;
};

StopRun stop_with_idle_clients(const std::filesystem::path& file, int count) {
    InProcessService service(file);
    FileService& server = service.service();
    StopRun run;
    const Stopwatch connecting;
    ChildProcess clients(FILESEND_BENCH_PEER_PATH,
                         {"idle-clients", std::to_string(server.port()), std::to_string(count)},
                         file.parent_path(), file.parent_path(), ChildInput::pipe);
    const std::string ready = clients.read_line(kConnectLimit).value_or("no line");
    if (ready != "ready " + std::to_string(count)) throw std::runtime_error("clients: " + ready);
    if (!wait_until([&] { return server.receiver_count() >= static_cast<std::size_t>(count); },
                    kConnectLimit)) {
        throw std::runtime_error("the service did not hold every idle client");
    }
    run.connect_s = connecting.seconds();

    EmptyWatch watch(server);
    const Clock::time_point start = Clock::now();
    try {
        server.stop();
    } catch (const StopTimeout&) {
        run.timed_out = true;
    }
    const Clock::time_point stopped = Clock::now();
    run.stop_ms = milliseconds_between(start, stopped);
    if (auto emptied = watch.emptied()) run.until_empty_ms = milliseconds_between(start, *emptied);
    // A stop that timed out is repeated until it succeeds, so that the next
    // run starts from a quiet process.
    while (server.listening()) {
        try {
            server.stop();
        } catch (const StopTimeout&) {
        }
    }
    clients.close_input();  // they close their connections and exit
    if (clients.wait_for_exit(kConnectLimit) != 0) {
        throw std::runtime_error("the idle clients failed");
    }
    return run;
}

// Processes that spin until destroyed, to stand in for the other programs of
// a loaded machine. Threads of this process would not do: every unmap here
// would then have to interrupt them.
class Load {
public:
    explicit Load(int processes) {
        for (int i = 0; i < processes; ++i) {
            const pid_t pid = ::fork();
            if (pid == 0) {
                for (;;) {
                }
            }
            if (pid < 0) throw std::runtime_error("fork failed");
            spinners_.push_back(pid);
        }
    }
    ~Load() {
        for (pid_t pid : spinners_) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
    }
    Load(const Load&) = delete;
    Load& operator=(const Load&) = delete;

private:
    std::vector<pid_t> spinners_;
};

struct Options {
    int runs = 3;
    int load_processes = 0;
    int clients = 10000;
};

int run(const Options& options) {
    std::printf("host: %s; descriptor limit %lld\n", host_summary().c_str(),
                static_cast<long long>(raise_open_file_limit()));
    TempDir dir;
    const auto file = dir.path() / "stop.bin";
    make_test_file(file, kFileSize);
    const Load load(options.load_processes);
    Samples stop_ms;
    Samples until_empty_ms;
    int timeouts = 0;
    for (int i = 0; i < options.runs; ++i) {
        const StopRun run = stop_with_idle_clients(file, options.clients);
        const double join_ms = run.until_empty_ms >= 0 ? run.stop_ms - run.until_empty_ms : -1;
        std::printf(
            "run %d: %d clients connected in %.1f s; stop %.0f ms%s: list empty after "
            "%.0f ms, then joined in %.0f ms; %s\n",
            i + 1, options.clients, run.connect_s, run.stop_ms,
            run.timed_out ? " (Terminate Thread Timeout)" : "", run.until_empty_ms, join_ms,
            host_summary().c_str());
        std::fflush(stdout);
        stop_ms.add(run.stop_ms);
        if (run.until_empty_ms >= 0) until_empty_ms.add(run.until_empty_ms);
        if (run.timed_out) ++timeouts;
    }
    std::printf(
        "stop of %d idle connections, %d spinning processes: median %.0f ms (min %.0f, "
        "max %.0f), list empty after %.0f ms (median), %d of %d runs timed out\n",
        options.clients, options.load_processes, stop_ms.median(), stop_ms.min(), stop_ms.max(),
        until_empty_ms.count() > 0 ? until_empty_ms.median() : -1.0, timeouts, options.runs);
    return 0;
}

std::optional<Options> parse_options(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--runs" && i + 1 < argc) {
            options.runs = std::atoi(argv[++i]);
        } else if (argument == "--load" && i + 1 < argc) {
            options.load_processes = std::atoi(argv[++i]);
        } else if (!argument.empty() && argument[0] != '-') {
            options.clients = std::atoi(argument.c_str());
        } else {
            return std::nullopt;
        }
    }
    if (options.runs < 1 || options.load_processes < 0 || options.clients < 1) return std::nullopt;
    return options;
}

}  // namespace
}  // namespace filesend::bench

int main(int argc, char** argv) {
    using namespace filesend::bench;
    return bench_main("stop_bench", "[--runs R] [--load K] [N]", parse_options(argc, argv),
                      [](const Options& options) { return run(options); });
}
