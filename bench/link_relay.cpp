/*
 * Relays TCP connections over loopback while imitating a link of limited rate and fixed delay. An
 * accepting thread pairs each client with a new connection to the target and gives the pair to a
 * Connection, which runs one Direction per way, each on its own thread. A Direction reads a
 * stretch of bytes, works out when it would have crossed the link, queues it with that time and
 * sends it once due. Both ways share one flag, so a failure in either ends both, while an ordinary
 * end of stream closes only its own way.
 */
#include "bench/link_relay.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstring>
#include <deque>
#include <stdexcept>
#include <string>
#include <vector>

namespace filesend::bench {
namespace {

using Clock = std::chrono::steady_clock;

constexpr std::size_t kLeastQueue = 64 * 1024;
// The longest stretch of bytes the link passes as one: short enough that
// holding a whole one back adds little to the delay (0.1 ms at the rate).
constexpr double kSegmentTime = 100e-6;
// At 100 Mbit/s the segment time gives about 1250 bytes, raised to 1500; at 1 Gbit/s about 12500;
// at 10 Gbit/s about 125000, cut to 16384.
constexpr std::size_t kLeastSegment = 1500;
constexpr std::size_t kMostSegment = 16 * 1024;
// The longest wait before the loops look at the stop flag again.
constexpr auto kLongestWait = std::chrono::milliseconds(50);

std::runtime_error system_failure(const char* what) {
    return std::runtime_error(std::string(what) + ": " + std::strerror(errno));
}

void set_no_delay(int fd) {
    const int on = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

sockaddr_in loopback_address(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    return address;
}

UniqueFd connect_to(std::uint16_t port) {
    UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!fd.valid()) throw system_failure("socket");
    const sockaddr_in address = loopback_address(port);
    if (::connect(fd.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        throw system_failure("connect to the target");
    }
    set_no_delay(fd.get());
    return fd;
}

timespec timespec_of(Clock::duration wait) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(wait).count();
    return {static_cast<time_t>(ns / 1000000000), static_cast<long>(ns % 1000000000)};
}

// One direction of a connection: reads from `from` while the bottleneck has
// room, stamps each stretch with the moment its last byte has crossed the
// link and then the delay, and writes it to `to` no earlier.
class Direction {
public:
    // The order of the members matters, since held_limit_ is computed from the three before it. At
    // 100 Mbit/s and an 80 ms round trip the default queue limit is 1000000 bytes, about 500000
    // more are under way during the 40 ms delay, and one largest segment of 16384 is added. The
    // descriptors are borrowed from Connection.
    Direction(int from, int to, const LinkSettings& settings, const std::atomic<bool>& stopping,
              std::atomic<bool>& broken)
        : from_(from),
          to_(to),
          bytes_per_second_(settings.bytes_per_second()),
          delay_(settings.one_way_delay()),
          queue_limit_(settings.queue_limit()),
          // What may be held at once: the queue and what is on its way.
          held_limit_(queue_limit_ +
                      static_cast<std::size_t>(bytes_per_second_ *
                                               std::chrono::duration<double>(delay_).count()) +
                      kMostSegment),
          segment_(std::clamp(static_cast<std::size_t>(bytes_per_second_ * kSegmentTime),
                              kLeastSegment, kMostSegment)),
          stopping_(stopping),
          broken_(broken) {}

    void run() {
        // Wake-ups on time, not up to 50 us late.
        ::prctl(PR_SET_TIMERSLACK, 1UL, 0UL, 0UL, 0UL);
        // Each pass reads at most one segment, sends what is due and then sleeps, so a fast sender
        // cannot keep due bytes from going out.
        while (!stopping_ && !broken_) {
            const Clock::time_point now = Clock::now();
            if (source_open_ && has_room(now)) read_once(now);
            if (!write_due(Clock::now())) {
                broken_ = true;
                break;
            }
            // The end of the stream is passed on only when the queue is empty, so no held bytes
            // are lost. Returning here leaves the opposite direction working.
            if (!source_open_ && segments_.empty()) {
                ::shutdown(to_, SHUT_WR);
                return;
            }
            wait(Clock::now());
        }
        // A side that failed ends the other one too.
        ::shutdown(from_, SHUT_RDWR);
        ::shutdown(to_, SHUT_RDWR);
    }

private:
    struct Segment {
        Clock::time_point due;
        std::vector<char> bytes;
        std::size_t sent = 0;
    };

    // Bytes waiting for the link, as time: what the bottleneck still has to send.
    Clock::duration backlog(Clock::time_point now) const {
        // link_free_ starts at the clock's epoch and lies in the past after an idle spell; both
        // count as no backlog.
        return link_free_ > now ? link_free_ - now : Clock::duration::zero();
    }

    // The first test limits what waits for the bottleneck: a backlog of 10 ms at 12.5 million
    // bytes a second is 125000 bytes. It shrinks with time even if the receiver takes nothing, so
    // the second test limits the memory in use.
    bool has_room(Clock::time_point now) const {
        const double waiting =
            std::chrono::duration<double>(backlog(now)).count() * bytes_per_second_;
        return waiting < static_cast<double>(queue_limit_) && held_ < held_limit_;
    }

    void read_once(Clock::time_point now) {
        std::vector<char> bytes(segment_);
        // The sockets are blocking ones, so the flag is what keeps this thread from stalling here
        // while queued segments come due.
        const ssize_t got = ::recv(from_, bytes.data(), bytes.size(), MSG_DONTWAIT);
        if (got < 0) {
            if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) return;
            broken_ = true;
            return;
        }
        if (got == 0) {
            source_open_ = false;
            return;
        }
        bytes.resize(static_cast<std::size_t>(got));
        // A busy link starts this stretch when the previous one is through; an idle one starts
        // now, so unused time earns no credit. At 12.5 million bytes a second 1500 bytes take 120
        // us, and with a 40 ms delay they are due 40.12 ms after the start.
        const Clock::time_point start = std::max(now, link_free_);
        link_free_ =
            start + std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                        static_cast<double>(got) / bytes_per_second_));
        // Counted before the push, which moves the vector's contents away.
        held_ += bytes.size();
        segments_.push_back({link_free_ + delay_, std::move(bytes), 0});
    }

    // False when the receiving side is gone.
    bool write_due(Clock::time_point now) {
        blocked_ = false;
        // link_free_ never goes back and the delay is fixed, so due times are in order and the
        // front is the only one to test.
        while (!segments_.empty() && segments_.front().due <= now) {
            Segment& front = segments_.front();
            const ssize_t sent =
                ::send(to_, front.bytes.data() + front.sent, front.bytes.size() - front.sent,
                       MSG_DONTWAIT | MSG_NOSIGNAL);
            if (sent < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR) {
                    blocked_ = true;
                    return true;
                }
                return false;
            }
            front.sent += static_cast<std::size_t>(sent);
            if (front.sent < front.bytes.size()) {
                blocked_ = true;
                return true;
            }
            held_ -= front.bytes.size();
            segments_.pop_front();
        }
        return true;
    }

    void wait(Clock::time_point now) {
        Clock::duration wait = kLongestWait;
        pollfd fds[2]{};
        nfds_t count = 0;
        const bool reading = source_open_ && has_room(now);
        if (reading) fds[count++] = {from_, POLLIN, 0};
        if (source_open_ && !reading) {
            // The queue drains to its limit after this long.
            const auto drained =
                backlog(now) -
                std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(
                    static_cast<double>(queue_limit_) / bytes_per_second_));
            wait = std::min(wait, std::max(drained, Clock::duration(std::chrono::microseconds(1))));
        }
        // When the socket is full the front segment is already past its time, so its due time
        // would give a zero wait and a busy loop; writability is awaited instead.
        if (blocked_) {
            fds[count++] = {to_, POLLOUT, 0};
        } else if (!segments_.empty()) {
            wait = std::min(wait, std::max(segments_.front().due - now, Clock::duration::zero()));
        }
        const timespec timeout = timespec_of(wait);
        ::ppoll(fds, count, &timeout, nullptr);
    }

    int from_;
    int to_;
    double bytes_per_second_;
    std::chrono::nanoseconds delay_;
    std::size_t queue_limit_;
    std::size_t held_limit_;
    std::size_t segment_;
    const std::atomic<bool>& stopping_;
    std::atomic<bool>& broken_;

    bool source_open_ = true;
    bool blocked_ = false;
    Clock::time_point link_free_{};
    std::size_t held_ = 0;
    std::deque<Segment> segments_;
};

// The whole text must be one number. The negated comparison also refuses NaN, along with zero and
// negative values.
double number_of(std::string_view text, std::string_view what) {
    double value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (ec != std::errc{} || end != text.data() + text.size() || !(value > 0)) {
        throw std::invalid_argument("Not a " + std::string(what) + ": " + std::string(text));
    }
    return value;
}

}  // namespace

std::size_t LinkSettings::queue_limit() const {
    // At 100 Mbit/s and 80 ms the computed result is 1000000 bytes; at 1 Mbit/s it would be 10000,
    // so 65536 is returned.
    if (queue_bytes != 0) return queue_bytes;
    const double round_trip_bytes =
        bytes_per_second() * std::chrono::duration<double>(round_trip).count();
    return std::max(kLeastQueue, static_cast<std::size_t>(round_trip_bytes));
}

double parse_rate(std::string_view text) {
    double scale = 1;
    if (!text.empty()) {
        switch (text.back()) {
            case 'k':
            case 'K':
                scale = 1e3;
                break;
            case 'M':
                scale = 1e6;
                break;
            case 'G':
                scale = 1e9;
                break;
        }
        // A scale other than 1 means a suffix was seen: "500k" becomes 500 * 1000, and a bare "k"
        // leaves an empty text that number_of refuses.
        if (scale != 1) text.remove_suffix(1);
    }
    return number_of(text, "rate") * scale;
}

std::chrono::nanoseconds parse_duration(std::string_view text) {
    struct Unit {
        std::string_view suffix;
        double nanoseconds;
    };
    // "s" comes last because "80ms" ends in it too and would leave "80m". "0.2ms" gives 0.2 * 1e6
    // = 200000 ns.
    for (const Unit unit : {Unit{"us", 1e3}, Unit{"ms", 1e6}, Unit{"s", 1e9}}) {
        if (text.size() > unit.suffix.size() && text.ends_with(unit.suffix)) {
            text.remove_suffix(unit.suffix.size());
            return std::chrono::nanoseconds(
                std::llround(number_of(text, "duration") * unit.nanoseconds));
        }
    }
    throw std::invalid_argument("A duration needs a unit (us, ms, s): " + std::string(text));
}

// Owns both sockets and the two threads that use them. Its destructor joins those threads, so it
// is meant to go only after both have finished or the relay's stop flag is set; otherwise it waits
// for the transfer to end.
class LinkRelay::Connection {
public:
    Connection(UniqueFd client, UniqueFd server, const LinkSettings& settings,
               const std::atomic<bool>& stopping)
        : client_(std::move(client)),
          server_(std::move(server)),
          upstream_(client_.get(), server_.get(), settings, stopping, broken_),
          downstream_(server_.get(), client_.get(), settings, stopping, broken_),
          upstream_thread_([this] { run(upstream_); }),
          downstream_thread_([this] { run(downstream_); }) {}

    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    bool finished() const { return running_ == 0; }

private:
    void run(Direction& direction) {
        direction.run();
        --running_;
    }

    UniqueFd client_;
    UniqueFd server_;
    std::atomic<bool> broken_{false};
    // Starts at 2 because both threads will run; each takes one off as its last step, so at 0
    // joining them no longer waits for traffic.
    std::atomic<int> running_{2};
    Direction upstream_;
    Direction downstream_;
    // Declared last: joined before the rest goes.
    std::jthread upstream_thread_;
    std::jthread downstream_thread_;
};

LinkRelay::LinkRelay(std::uint16_t listen_port, std::uint16_t target_port,
                     const LinkSettings& settings)
    : settings_(settings), target_port_(target_port) {
    // Written this way to refuse NaN too; the rate is a divisor in Direction.
    if (!(settings.bits_per_second > 0)) throw std::invalid_argument("The rate must be positive");
    listener_ = UniqueFd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
    if (!listener_.valid()) throw system_failure("socket");
    const int on = 1;
    ::setsockopt(listener_.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address = loopback_address(listen_port);
    if (::bind(listener_.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        throw system_failure("bind");
    }
    if (::listen(listener_.get(), SOMAXCONN) != 0) throw system_failure("listen");
    socklen_t length = sizeof address;
    ::getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    acceptor_ = std::jthread([this] { accept_loop(); });
}

LinkRelay::~LinkRelay() {
    // Set before the joins: the connection threads look at it at least about every 50 ms, which
    // lets the clear below finish.
    stopping_ = true;
    // Ends the wait in accept.
    ::shutdown(listener_.get(), SHUT_RDWR);
    // After this join no connection can be added behind the clear.
    acceptor_.join();
    const std::lock_guard lock(connections_lock_);
    connections_.clear();
}

void LinkRelay::accept_loop() {
    while (!stopping_) {
        UniqueFd client(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!client.valid()) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;
        }
        set_no_delay(client.get());
        UniqueFd server;
        try {
            server = connect_to(target_port_);
        } catch (const std::runtime_error&) {
            continue;  // the client sees its connection close
        }
        const std::lock_guard lock(connections_lock_);
        // Erasing a finished connection joins its threads and releases its sockets. This happens
        // when a later client has been accepted and linked to the target.
        connections_.remove_if([](const auto& connection) { return connection->finished(); });
        connections_.push_back(std::make_unique<Connection>(std::move(client), std::move(server),
                                                            settings_, stopping_));
    }
}

}  // namespace filesend::bench
