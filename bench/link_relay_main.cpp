// A slow, distant link on one machine (bench/link_relay.h):
//
//   link_relay --listen PORT --to 127.0.0.1:PORT --rate 100M --rtt 80ms [--queue BYTES]
//
// PORT 0 lets the system pick; the port listened on is printed. The relay
// runs until SIGINT or SIGTERM.

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <stdexcept>
#include <string>
#include <string_view>

#include "bench/link_relay.h"

namespace {

// A text without a leading number makes stod throw, which main reports. The range is tested before
// the cast because converting an out-of-range double to a 16-bit integer is undefined.
std::uint16_t port_of(std::string_view text) {
    const double port = std::stod(std::string(text));
    if (port < 0 || port > 65535) throw std::invalid_argument("Not a port: " + std::string(text));
    return static_cast<std::uint16_t>(port);
}

int usage() {
    std::fputs(
        "Usage: link_relay --listen PORT --to 127.0.0.1:PORT --rate BITS[k|M|G] --rtt "
        "TIME[us|ms|s]\n"
        "                  [--queue BYTES]\n",
        stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    using filesend::bench::LinkSettings;
    try {
        LinkSettings settings;
        // -1 marks an option that was not given, since 0 is a valid port to listen on.
        int listen_port = -1;
        int target_port = -1;
        // Options come in pairs; a name left without a value is not looked at here but makes argc
        // even, which the check after the loop refuses.
        for (int i = 1; i + 1 < argc; i += 2) {
            const std::string_view name = argv[i];
            const std::string_view value = argv[i + 1];
            if (name == "--listen") {
                listen_port = port_of(value);
            } else if (name == "--to") {
                constexpr std::string_view kHost = "127.0.0.1:";
                if (!value.starts_with(kHost)) return usage();
                target_port = port_of(value.substr(kHost.size()));
            } else if (name == "--rate") {
                settings.bits_per_second = filesend::bench::parse_rate(value);
            } else if (name == "--rtt") {
                settings.round_trip = filesend::bench::parse_duration(value);
            } else if (name == "--queue") {
                settings.queue_bytes = static_cast<std::size_t>(std::stoull(std::string(value)));
            } else {
                return usage();
            }
        }
        // Port 0 is refused for the target only, where there must be a real port to connect to.
        if (argc % 2 == 0 || listen_port < 0 || target_port <= 0) return usage();

        sigset_t stop_signals;
        sigemptyset(&stop_signals);
        sigaddset(&stop_signals, SIGINT);
        sigaddset(&stop_signals, SIGTERM);
        // Blocked in every thread; only sigwait below takes them.
        pthread_sigmask(SIG_BLOCK, &stop_signals, nullptr);
        // Built after the mask is set, because the relay's threads inherit it; a signal delivered
        // to one of them would otherwise end the process without the destructor.
        const filesend::bench::LinkRelay relay(static_cast<std::uint16_t>(listen_port),
                                               static_cast<std::uint16_t>(target_port), settings);
        std::printf("%u\n", static_cast<unsigned>(relay.port()));
        // A piped stdout is fully buffered, so without the flush a script waiting for the port
        // would not see it while the relay runs.
        std::fflush(stdout);
        int signal = 0;
        sigwait(&stop_signals, &signal);
        return 0;
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "link_relay: %s\n", failure.what());
        return 1;
    }
}
