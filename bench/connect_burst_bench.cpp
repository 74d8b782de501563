// How long a burst of receivers that connect at the same moment waits for
// the answer to its BEGIN.
//
//   connect_burst_bench [--runs R] [--limit S] [N]
//
// Each run starts the real service in this process, opens N non-blocking
// connections to it on 127.0.0.1 (default 1000) in one loop, sends BEGIN on
// each as soon as it is established, and waits, at most S seconds (default
// 60), until every one has read its header line. It prints when the last
// connection was established, when the last answer came, how many were
// answered within 2 s, and the median and slowest answer.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "base/system_error_text.h"
#include "base/unique_fd.h"
#include "bench/bench_main.h"
#include "bench/in_process_service.h"
#include "bench/proc_status.h"
#include "bench/stats.h"
#include "bench/test_file.h"
#include "tests/support/temp_dir.h"

namespace filesend::bench {
namespace {

using Clock = std::chrono::steady_clock;
using test_support::TempDir;

// 1 MiB. The receivers stop at the header line, so the content is never requested.
constexpr std::int64_t kFileSize = 1 << 20;
constexpr auto kAnswerGoal = std::chrono::seconds(2);
constexpr std::string_view kBegin = "BEGIN\r\n";

[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error(what + ": " + system_error_text(errno));
}

double seconds_between(Clock::time_point from, Clock::time_point to) {
    return std::chrono::duration<double>(to - from).count();
}

// One receiver of the burst: connecting, then waiting for its header line.
struct Receiver {
    UniqueFd socket;
    bool begin_sent = false;
    std::string received;
    // Both times stay empty until the event happens, so a receiver that never got that far is left
    // out of the figures.
    std::optional<Clock::time_point> established;
    std::optional<Clock::time_point> answered;
};

UniqueFd connect_non_blocking(std::uint16_t port) {
    UniqueFd socket(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    if (!socket.valid()) fail("socket");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // A non-blocking connect normally reports EINPROGRESS: the handshake goes on in the
    // background, and its outcome is read later by connect_failed().
    if (::connect(socket.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0 &&
        errno != EINPROGRESS) {
        fail("connect");
    }
    return socket;
}

// SO_ERROR holds the result of the background connect: 0 once established, otherwise the error,
// such as ECONNREFUSED. Writability alone doesn't tell the two apart.
bool connect_failed(int socket) {
    int error = 0;
    socklen_t size = sizeof error;
    return ::getsockopt(socket, SOL_SOCKET, SO_ERROR, &error, &size) != 0 || error != 0;
}

// Advances one receiver on a readiness event; false when it failed.
bool advance(Receiver& receiver, std::uint32_t events) {
    const int socket = receiver.socket.get();
    // The first event of any of these kinds settles the connect. EPOLLERR and EPOLLHUP are
    // included so that a refused connection reaches the check and counts as failed.
    if (!receiver.begin_sent && (events & (EPOLLOUT | EPOLLERR | EPOLLHUP)) != 0) {
        if (connect_failed(socket)) return false;
        receiver.established = Clock::now();
        // BEGIN is 7 bytes on a fresh connection, so a partial send is treated as a failure rather
        // than resumed. MSG_NOSIGNAL turns a closed peer into an error return instead of a SIGPIPE
        // that would end the benchmark.
        if (::send(socket, kBegin.data(), kBegin.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(kBegin.size())) {
            return false;
        }
        receiver.begin_sent = true;
    }
    // No early return after sending: the same event may also report input, which is then read at
    // once.
    if ((events & (EPOLLIN | EPOLLHUP)) == 0 || !receiver.begin_sent) return true;
    char buffer[512];
    const ssize_t got = ::recv(socket, buffer, sizeof buffer, 0);
    // 0 means that the service closed the connection before a full header line came, which is a
    // failure; EAGAIN only means that there is nothing to read yet.
    if (got <= 0) return got < 0 && errno == EAGAIN;
    receiver.received.append(buffer, static_cast<std::size_t>(got));
    // The search covers everything received so far, because CR and LF may arrive in separate
    // reads.
    if (receiver.received.find("\r\n") != std::string::npos) receiver.answered = Clock::now();
    return true;
}

// The result of one burst. A receiver still waiting at the limit is neither answered nor failed,
// so the two counts may add up to less than the number of receivers.
struct BurstRun {
    int answered = 0;
    int answered_in_goal = 0;
    int failed = 0;
    double last_established_s = 0;
    double last_answer_s = 0;
    Samples answer_s;
};

// Opens all the connections, then drives them from one thread with epoll until each has answered
// or failed, or `limit` has passed. All times run from one start taken before the first connect,
// so a receiver's figure includes the time spent opening those before it.
BurstRun burst(std::uint16_t port, int count, std::chrono::seconds limit) {
    UniqueFd poll(::epoll_create1(EPOLL_CLOEXEC));
    if (!poll.valid()) fail("epoll_create1");
    std::vector<Receiver> receivers(static_cast<std::size_t>(count));
    const Clock::time_point start = Clock::now();
    for (std::size_t i = 0; i < receivers.size(); ++i) {
        receivers[i].socket = connect_non_blocking(port);
        epoll_event event{};
        event.events = EPOLLIN | EPOLLOUT | EPOLLRDHUP;
        // The index leads from an event back to its receiver; the vector is never resized, so it
        // stays valid.
        event.data.u64 = i;
        if (::epoll_ctl(poll.get(), EPOLL_CTL_ADD, receivers[i].socket.get(), &event) != 0) {
            fail("epoll_ctl");
        }
    }
    BurstRun run;
    int pending = count;
    const Clock::time_point deadline = start + limit;
    std::vector<epoll_event> events(256);
    while (pending > 0 && Clock::now() < deadline) {
        const int ready =
            ::epoll_wait(poll.get(), events.data(), static_cast<int>(events.size()), 100);
        for (int i = 0; i < ready; ++i) {
            Receiver& receiver = receivers[events[static_cast<std::size_t>(i)].data.u64];
            const bool was_pending = !receiver.answered;
            const bool was_sent = receiver.begin_sent;
            const bool alive = advance(receiver, events[static_cast<std::size_t>(i)].events);
            if (receiver.begin_sent && !was_sent) {
                // Established and BEGIN sent: only its answer is waited for now.
                epoll_event event{};
                // epoll is level-triggered here, and an idle connected socket is nearly always
                // writable: with EPOLLOUT left on, epoll_wait would return at once again and again
                // and burn CPU time during the measurement.
                event.events = EPOLLIN | EPOLLRDHUP;
                event.data.u64 = events[static_cast<std::size_t>(i)].data.u64;
                ::epoll_ctl(poll.get(), EPOLL_CTL_MOD, receiver.socket.get(), &event);
            }
            if (!was_pending) continue;
            if (receiver.answered || !alive) {
                // An answer and a failure both settle a receiver. Taking its socket out of epoll
                // keeps a closed connection from reporting the same event on every later wait.
                --pending;
                ::epoll_ctl(poll.get(), EPOLL_CTL_DEL, receiver.socket.get(), nullptr);
            }
            if (!alive && !receiver.answered) ++run.failed;
        }
    }
    for (const Receiver& receiver : receivers) {
        if (receiver.established) {
            run.last_established_s =
                std::max(run.last_established_s, seconds_between(start, *receiver.established));
        }
        if (!receiver.answered) continue;
        const double took = seconds_between(start, *receiver.answered);
        ++run.answered;
        // The goal is inclusive, and it is compared in clock ticks, before any rounding to a
        // double.
        if (*receiver.answered - start <= kAnswerGoal) ++run.answered_in_goal;
        run.last_answer_s = std::max(run.last_answer_s, took);
        run.answer_s.add(took);
    }
    return run;
}

struct Options {
    int runs = 3;
    int limit_s = 60;
    int clients = 1000;
};

int run(const Options& options) {
    // Service and receivers share this process, so each connection takes a descriptor at both
    // ends: 1000 receivers need over 2000.
    std::printf("host: %s; descriptor limit %lld\n", host_summary().c_str(),
                static_cast<long long>(raise_open_file_limit()));
    TempDir dir;
    const auto file = dir.path() / "burst.bin";
    make_test_file(file, kFileSize);
    Samples last_answer_s;
    for (int i = 0; i < options.runs; ++i) {
        BurstRun run;
        {
            // A new service for each run, so no connection or state is carried over from the
            // previous burst.
            InProcessService service(file);
            run = burst(service.port(), options.clients, std::chrono::seconds(options.limit_s));
            // The service stops here, ending the receivers' connections.
        }
        std::printf(
            "run %d: %d receivers; last established after %.3f s; %d answered (%d failed), "
            "%d within 2 s; answers: median %.3f s, last %.3f s%s; %s\n",
            i + 1, options.clients, run.last_established_s, run.answered, run.failed,
            run.answered_in_goal, run.answer_s.count() > 0 ? run.answer_s.median() : -1.0,
            run.last_answer_s, run.answered < options.clients ? " (gave up)" : "",
            host_summary().c_str());
        std::fflush(stdout);
        // A run with any receiver unanswered, failed ones included, counts as the whole limit: 999
        // of 1000 answered with a limit of 60 gives 60 s, however quick the 999 were.
        last_answer_s.add(run.answered == options.clients ? run.last_answer_s
                                                          : static_cast<double>(options.limit_s));
    }
    std::printf(
        "burst of %d receivers: last answer after %.3f s (median of %d runs; min %.3f, "
        "max %.3f; a run that gave up counts as %d s)\n",
        options.clients, last_answer_s.median(), options.runs, last_answer_s.min(),
        last_answer_s.max(), options.limit_s);
    return 0;
}

// Returns nothing for an unknown option or one without its value. atoi turns text into 0, which
// the final range check rejects along with negative values.
std::optional<Options> parse_options(int argc, char** argv) {
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--runs" && i + 1 < argc) {
            options.runs = std::atoi(argv[++i]);
        } else if (argument == "--limit" && i + 1 < argc) {
            options.limit_s = std::atoi(argv[++i]);
        } else if (!argument.empty() && argument[0] != '-') {
            options.clients = std::atoi(argument.c_str());
        } else {
            return std::nullopt;
        }
    }
    if (options.runs < 1 || options.limit_s < 1 || options.clients < 1) return std::nullopt;
    return options;
}

}  // namespace
}  // namespace filesend::bench

int main(int argc, char** argv) {
    using namespace filesend::bench;
    return bench_main("connect_burst_bench", "[--runs R] [--limit S] [N]",
                      parse_options(argc, argv),
                      [](const Options& options) { return run(options); });
}
