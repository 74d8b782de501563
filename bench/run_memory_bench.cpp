// What runs of pipelined requests cost the sending process's memory, and
// whether they hold up other receivers' answers.
//
//   run_memory_bench [--slow N] [--idle N] [--limit S] [--rounds R]
//
// Every figure starts the real service in this process, serving a 4 MiB file
// on 127.0.0.1, and opens its receivers here with non-blocking sockets
// (their socket buffers are the kernel's, not this process's memory). A
// receiver sends its request in one write as soon as it is connected.
//
// slow (default 1000 receivers, R rounds, default 1): each receiver sends
// BEGIN and 64 offset requests (one run of 2 MiB), then reads 4 KiB every
// 100 ms and no faster. Prints how many header lines came within 2 s of the
// start, the first, median and last, and the peak of this process's VmRSS
// over the run (VmHWM, reset before the receivers connect). Each round runs
// the same receivers sending BEGIN alone first: the header's delay under the
// same load without any run.
//
// idle (default 500 receivers): each receiver sends BEGIN and 64 offset
// requests, reads its header and its 2 MiB at full speed, then sits idle.
// Prints the growth of VmRSS per idle receiver, and VmRSS once they have all
// closed.
//
// S (default 30) bounds each figure's wait in seconds; 0 receivers leaves a
// figure out.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "base/system_error_text.h"
#include "base/unique_fd.h"
#include "bench/bench_main.h"
#include "bench/in_process_service.h"
#include "bench/proc_status.h"
#include "bench/stats.h"
#include "bench/test_file.h"
#include "protocol/chunk_size.h"
#include "tests/support/temp_dir.h"
#include "tests/support/wait_until.h"

namespace filesend::bench {
namespace {

using Clock = std::chrono::steady_clock;
using test_support::TempDir;
using test_support::wait_until;

constexpr std::int64_t kFileSize = 4 << 20;
constexpr int kRunChunks = 64;
constexpr auto kHeaderGoal = std::chrono::seconds(2);
constexpr std::size_t kSlowRead = 4096;
constexpr auto kSlowTick = std::chrono::milliseconds(100);
// How long the slow receivers go on reading once every header is in: the
// service keeps answering them meanwhile.
constexpr auto kSlowTail = std::chrono::seconds(2);
constexpr auto kSettle = std::chrono::milliseconds(500);

[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error(what + ": " + system_error_text(errno));
}

double seconds_between(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// BEGIN and a run of requests, as a pipelining receiver sends them.
std::string run_request(int chunks) {
    std::string request = "BEGIN\r\n";
    for (int chunk = 0; chunk < chunks; ++chunk) {
        request += std::to_string(static_cast<std::int64_t>(chunk) * kMaxChunkSize) + "\r\n";
    }
    return request;
}

// The header line and every byte of the run.
std::int64_t expected_reply_bytes() {
    const std::string header = std::to_string(kFileSize) + "|run.bin\r\n";
    return static_cast<std::int64_t>(header.size()) +
           static_cast<std::int64_t>(kRunChunks) * kMaxChunkSize;
}

// VmHWM of /proc/self/status in KiB.
std::int64_t peak_resident_kib() {
    std::ifstream status("/proc/self/status");
    std::string key;
    while (status >> key) {
        if (key == "VmHWM:") {
            std::int64_t kib = 0;
            status >> kib;
            return kib;
        }
        status.ignore(1 << 16, '\n');
    }
    throw std::runtime_error("no VmHWM in /proc/self/status");
}

// Sets VmHWM back to the present VmRSS.
void reset_peak_resident() {
    std::ofstream clear_refs("/proc/self/clear_refs");
    clear_refs << "5\n";
    if (!clear_refs.flush()) throw std::runtime_error("cannot reset VmHWM");
}

struct Receiver {
    UniqueFd socket;
    bool request_sent = false;
    bool header_seen = false;
    bool failed = false;
    std::int64_t received = 0;
    std::optional<Clock::time_point> requested;
    std::optional<Clock::time_point> answered;
};

UniqueFd connect_non_blocking(std::uint16_t port) {
    UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!socket.valid()) fail("socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
        errno != EINPROGRESS) {
        fail("connect");
    }
    return socket;
}

bool connect_failed(int socket) {
    int error = 0;
    socklen_t size = sizeof error;
    return ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0;
}

// The receivers of one figure, all on one epoll set.
class Receivers {
public:
    Receivers(std::uint16_t port, int count, int run_chunks)
        : poll_(::epoll_create1(EPOLL_CLOEXEC)), request_(run_request(run_chunks)) {
        if (!poll_.valid()) fail("epoll_create1");
        receivers_.resize(static_cast<std::size_t>(count));
        start_ = Clock::now();
        for (std::size_t i = 0; i < receivers_.size(); ++i) {
            receivers_[i].socket = connect_non_blocking(port);
            watch(i, EPOLL_CTL_ADD, EPOLLIN | EPOLLOUT);
        }
    }

    Clock::time_point start() const { return start_; }
    std::vector<Receiver>& all() { return receivers_; }

    // Waits up to `wait` for events, sending each connected receiver its
    // request and reading at most `read_limit` bytes of each ready one. A
    // receiver whose header came is no longer watched when `answered_aside`.
    void poll_once(std::chrono::milliseconds wait, std::size_t read_limit, bool answered_aside) {
        std::array<epoll_event, 256> events{};
        const int ready = ::epoll_wait(poll_.get(), events.data(), static_cast<int>(events.size()),
                                       static_cast<int>(wait.count()));
        for (int i = 0; i < ready; ++i) {
            const auto index =
                static_cast<std::size_t>(events[static_cast<std::size_t>(i)].data.u64);
            advance(index, events[static_cast<std::size_t>(i)].events, read_limit);
            if (answered_aside && receivers_[index].header_seen) stop_watching(index);
        }
    }

    // One non-blocking read of at most `limit` bytes.
    void read(Receiver& receiver, std::size_t limit) {
        if (receiver.failed || !receiver.request_sent) return;
        const ssize_t got =
            ::recv(receiver.socket.get(), buffer_.data(), std::min(limit, buffer_.size()), 0);
        if (got == 0 || (got < 0 && errno != EAGAIN)) {
            receiver.failed = true;
            return;
        }
        if (got < 0) return;
        if (!receiver.header_seen &&
            std::string_view(buffer_.data(), static_cast<std::size_t>(got)).find('\n') !=
                std::string_view::npos) {
            receiver.header_seen = true;
            receiver.answered = Clock::now();
        }
        receiver.received += got;
    }

    // Stops watching a receiver's readiness; it is read in turns from then on.
    void stop_watching(std::size_t index) {
        ::epoll_ctl(poll_.get(), EPOLL_CTL_DEL, receivers_[index].socket.get(), nullptr);
    }

private:
    void watch(std::size_t index, int operation, std::uint32_t events) {
        epoll_event event{};
        event.events = events;
        event.data.u64 = index;
        if (::epoll_ctl(poll_.get(), operation, receivers_[index].socket.get(), &event) != 0) {
            fail("epoll_ctl");
        }
    }

    void advance(std::size_t index, std::uint32_t events, std::size_t read_limit) {
        Receiver& receiver = receivers_[index];
        if (!receiver.request_sent && (events & (EPOLLOUT | EPOLLERR | EPOLLHUP)) != 0) {
            if (connect_failed(receiver.socket.get()) ||
                ::send(receiver.socket.get(), request_.data(), request_.size(), MSG_NOSIGNAL) !=
                    static_cast<ssize_t>(request_.size())) {
                receiver.failed = true;
                stop_watching(index);
                return;
            }
            receiver.request_sent = true;
            receiver.requested = Clock::now();
            watch(index, EPOLL_CTL_MOD, EPOLLIN);
        }
        if ((events & (EPOLLIN | EPOLLHUP | EPOLLERR)) != 0) read(receiver, read_limit);
        if (receiver.failed) stop_watching(index);
    }

    UniqueFd poll_;
    std::vector<Receiver> receivers_;
    Clock::time_point start_;
    const std::string request_;
    std::array<char, 65536> buffer_{};
};

// With run_chunks 0 the receivers send BEGIN alone: the yardstick for the
// header's delay under the same load.
void slow_receivers(const std::filesystem::path& file, int count, int run_chunks,
                    std::chrono::seconds limit) {
    InProcessService service(file);
    const std::int64_t rss_before = resident_kib();
    reset_peak_resident();
    Receivers receivers(service.port(), count, run_chunks);
    const Clock::time_point deadline = receivers.start() + limit;
    std::optional<Clock::time_point> all_answered;
    Clock::time_point next_tick = Clock::now();
    int answered = 0;
    while (Clock::now() < deadline && (!all_answered || Clock::now() < *all_answered + kSlowTail)) {
        // Until its header comes a receiver is read when ready; after it,
        // 4 KiB a tick.
        receivers.poll_once(std::chrono::milliseconds(10), kSlowRead, true);
        std::vector<Receiver>& all = receivers.all();
        answered = 0;
        for (const Receiver& receiver : all) {
            if (receiver.header_seen) ++answered;
        }
        if (!all_answered && answered == count) all_answered = Clock::now();
        if (Clock::now() < next_tick) continue;
        next_tick += kSlowTick;
        for (Receiver& receiver : all) {
            if (receiver.header_seen) receivers.read(receiver, kSlowRead);
        }
    }
    const std::int64_t peak = peak_resident_kib();
    int in_goal = 0;
    int failed = 0;
    double last_request = 0;
    Samples header_s;
    for (const Receiver& receiver : receivers.all()) {
        if (receiver.failed && !receiver.header_seen) ++failed;
        if (receiver.requested) {
            last_request =
                std::max(last_request, seconds_between(receivers.start(), *receiver.requested));
        }
        if (!receiver.answered) continue;
        if (*receiver.answered - receivers.start() <= kHeaderGoal) ++in_goal;
        header_s.add(seconds_between(receivers.start(), *receiver.answered));
    }
    const bool any = header_s.count() > 0;
    std::printf(
        "%s: %d receivers of %d requests after BEGIN, reading %zu bytes every %lld ms: last "
        "request sent after "
        "%.3f s; %d headers (%d failed), %d within 2 s, first after %.3f s, median %.3f s, last "
        "%.3f s%s; VmRSS %lld KiB before, peak %lld KiB (%.1f MiB, %.1f KiB per receiver over "
        "the start); %s\n",
        run_chunks > 0 ? "slow" : "BEGIN only", count, run_chunks, kSlowRead,
        static_cast<long long>(kSlowTick.count()), last_request, answered, failed, in_goal,
        any ? header_s.min() : -1.0, any ? header_s.median() : -1.0, any ? header_s.max() : -1.0,
        answered < count ? " (gave up)" : "", static_cast<long long>(rss_before),
        static_cast<long long>(peak), static_cast<double>(peak) / 1024.0,
        static_cast<double>(peak - rss_before) / count, host_summary().c_str());
    std::fflush(stdout);
}

void idle_receivers(const std::filesystem::path& file, int count, std::chrono::seconds limit) {
    InProcessService service(file);
    const std::int64_t rss_before = resident_kib();
    Receivers receivers(service.port(), count, kRunChunks);
    const Clock::time_point deadline = receivers.start() + limit;
    const std::int64_t whole = expected_reply_bytes();
    int done = 0;
    while (done < count && Clock::now() < deadline) {
        receivers.poll_once(std::chrono::milliseconds(10), 65536, false);
        done = 0;
        for (const Receiver& receiver : receivers.all()) {
            if (receiver.received > whole) {
                throw std::runtime_error("a receiver got more than its run");
            }
            if (receiver.received == whole || receiver.failed) ++done;
        }
    }
    int whole_runs = 0;
    for (const Receiver& receiver : receivers.all()) {
        if (receiver.received == whole) ++whole_runs;
    }
    // The connection threads go back to waiting for a request once their
    // last bytes are out.
    std::this_thread::sleep_for(kSettle);
    const std::int64_t rss_idle = resident_kib();
    receivers.all().clear();
    const bool closed =
        wait_until([&] { return service.connection_count() == 0; }, std::chrono::seconds(10));
    const std::int64_t rss_closed = resident_kib();
    std::printf(
        "idle: %d receivers after one run of %d requests each (%d whole): VmRSS %lld KiB "
        "before, %lld KiB idle (%.1f KiB per receiver), %lld KiB once they closed%s; %s\n",
        count, kRunChunks, whole_runs, static_cast<long long>(rss_before),
        static_cast<long long>(rss_idle), static_cast<double>(rss_idle - rss_before) / count,
        static_cast<long long>(rss_closed), closed ? "" : " (some still open)",
        host_summary().c_str());
    std::fflush(stdout);
}

struct Options {
    int slow = 1000;
    int idle = 500;
    int limit_s = 30;
    int rounds = 1;
};

int run(const Options& options) {
    std::printf("host: %s; descriptor limit %lld\n", host_summary().c_str(),
                static_cast<long long>(raise_open_file_limit()));
    TempDir dir;
    const auto file = dir.path() / "run.bin";
    make_test_file(file, kFileSize);
    const std::chrono::seconds limit(options.limit_s);
    for (int round = 0; round < options.rounds; ++round) {
        if (options.slow == 0) break;
        // In turns, so that both see the same load.
        slow_receivers(file, options.slow, 0, limit);
        slow_receivers(file, options.slow, kRunChunks, limit);
    }
    if (options.idle > 0) idle_receivers(file, options.idle, limit);
    return 0;
}

std::optional<Options> parse_options(int argc, char** argv) {
    Options options;
    for (int i = 1; i + 1 < argc; i += 2) {
        const std::string argument = argv[i];
        const int value = std::atoi(argv[i + 1]);
        if (argument == "--slow") {
            options.slow = value;
        } else if (argument == "--idle") {
            options.idle = value;
        } else if (argument == "--rounds") {
            options.rounds = value;
        } else if (argument == "--limit") {
            options.limit_s = value;
        } else {
            return std::nullopt;
        }
    }
    if (argc % 2 == 0 || options.slow < 0 || options.idle < 0 || options.limit_s < 1 ||
        options.rounds < 1) {
        return std::nullopt;
    }
    return options;
}

}  // namespace
}  // namespace filesend::bench

int main(int argc, char** argv) {
    using namespace filesend::bench;
    return bench_main("run_memory_bench", "[--slow N] [--idle N] [--limit S] [--rounds R]",
                      parse_options(argc, argv),
                      [](const Options& options) { return run(options); });
}
