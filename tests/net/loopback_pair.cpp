#include "tests/net/loopback_pair.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <stdexcept>

namespace filesend::test_support {
namespace {

Socket loopback_listener() {
    Socket listening = Socket::open_tcp_ipv4();
    sockaddr_in address{};
    address.sin_family = AF_INET;
    // Port 0 lets the system pick a free port, which local_port() then gives to the client.
    address.sin_port = 0;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(static_cast<int>(listening.native_handle()),
               reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        throw std::runtime_error("bind to 127.0.0.1 failed");
    }
    listening.listen(1);
    return listening;
}

}  // namespace

LoopbackPair make_loopback_pair(std::chrono::milliseconds accepted_receive_timeout) {
    Socket listening = loopback_listener();
    LoopbackClient client(listening.local_port());
    if (!listening.wait_readable(5000)) throw std::runtime_error("no connection to accept");
    Socket accepted = listening.accept();
    timeval tv{};
    // Splits the milliseconds: 1500 becomes 1 s and 500 * 1000 = 500000 us. Zero would mean no
    // timeout at all.
    tv.tv_sec = static_cast<time_t>(accepted_receive_timeout.count() / 1000);
    tv.tv_usec = static_cast<suseconds_t>((accepted_receive_timeout.count() % 1000) * 1000);
    ::setsockopt(static_cast<int>(accepted.native_handle()), SOL_SOCKET, SO_RCVTIMEO, &tv,
                 sizeof tv);
    return {std::move(accepted), std::move(client)};
}

}  // namespace filesend::test_support
