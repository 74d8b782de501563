#pragma once
// A slow, distant link between two programs on one machine: a TCP relay on
// 127.0.0.1 that forwards each accepted connection to a target port, and in
// each direction lets the bytes through at a set rate (a bottleneck with a
// queue of its own) and then holds them back by a one-way delay. What does
// not fit in the queue stays in the sender's socket, as behind a full router.

#include <atomic>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string_view>
#include <thread>

#include "base/unique_fd.h"

namespace filesend::bench {

struct LinkSettings {
    double bits_per_second = 100e6;
    std::chrono::nanoseconds round_trip{std::chrono::milliseconds(80)};
    // Bytes the bottleneck holds before it stops reading; 0: one round
    // trip's worth at the rate, at least 64 KiB.
    std::size_t queue_bytes = 0;

    double bytes_per_second() const { return bits_per_second / 8; }
    std::chrono::nanoseconds one_way_delay() const { return round_trip / 2; }
    std::size_t queue_limit() const;
};

// "100M", "1G", "500k", "2500000": bits a second. Throws std::invalid_argument.
double parse_rate(std::string_view text);
// "80ms", "0.2ms", "200us", "1s". Throws std::invalid_argument.
std::chrono::nanoseconds parse_duration(std::string_view text);

class LinkRelay {
public:
    // Listens on 127.0.0.1 at `listen_port` (0: a port the system picks).
    // Throws std::runtime_error.
    LinkRelay(std::uint16_t listen_port, std::uint16_t target_port, const LinkSettings& settings);
    ~LinkRelay();
    LinkRelay(const LinkRelay&) = delete;
    LinkRelay& operator=(const LinkRelay&) = delete;

    std::uint16_t port() const { return port_; }

private:
    class Connection;

    void accept_loop();

    LinkSettings settings_;
    std::uint16_t target_port_;
    UniqueFd listener_;
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::mutex connections_lock_;
    std::list<std::unique_ptr<Connection>> connections_;
    std::jthread acceptor_;
};

}  // namespace filesend::bench
