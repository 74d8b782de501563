#include "net/listening_socket.h"

#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <cerrno>
#include <chrono>
#include <cstddef>
#include <vector>

#include "base/unique_fd.h"

namespace filesend {
namespace {

using Clock = std::chrono::steady_clock;

// A class of receivers connecting at the same moment; well below any
// system's cut of the queue (128 on old kernels).
constexpr std::size_t kBurst = 100;
constexpr auto kConnectLimit = std::chrono::seconds(10);

UniqueFd start_connect(std::uint16_t port) {
    UniqueFd client(::socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK | SOCK_CLOEXEC, 0));
    EXPECT_TRUE(client.valid());
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(port);
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    const int result =
        ::connect(client.get(), reinterpret_cast<const sockaddr*>(&address), sizeof address);
    EXPECT_TRUE(result == 0 || errno == EINPROGRESS);
    return client;
}

// How many of the clients have finished their handshake, waiting up to
// `limit` for the rest; a client whose handshake failed counts as not.
std::size_t established_within(const std::vector<UniqueFd>& clients,
                               std::chrono::milliseconds limit) {
    std::vector<pollfd> waiting;
    for (const UniqueFd& client : clients) waiting.push_back({client.get(), POLLOUT, 0});
    std::size_t established = 0;
    const Clock::time_point deadline = Clock::now() + limit;
    while (!waiting.empty() && Clock::now() < deadline) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
        if (::poll(waiting.data(), waiting.size(), static_cast<int>(left.count()) + 1) < 0) break;
        std::vector<pollfd> still;
        for (const pollfd& entry : waiting) {
            if (entry.revents == 0) {
                still.push_back({entry.fd, POLLOUT, 0});
                continue;
            }
            int error = 0;
            socklen_t size = sizeof error;
            if (::getsockopt(entry.fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 && error == 0) {
                ++established;
            }
        }
        waiting.swap(still);
    }
    return established;
}

// While nobody accepts, a short queue drops the handshakes of a burst past
// its length, and those clients retry after 1, 3, 7 ... seconds, into a queue
// that is still full. The listening socket must take the whole burst.
TEST(ListeningSocketTest, QueuesABurstOfClientsBeforeAnyIsAccepted) {
    const Socket listening = open_listening_socket(htonl(INADDR_LOOPBACK), 0);
    std::vector<UniqueFd> clients;
    for (std::size_t i = 0; i < kBurst; ++i)
        clients.push_back(start_connect(listening.local_port()));

    EXPECT_EQ(established_within(clients, kConnectLimit), kBurst);

    std::size_t accepted = 0;
    while (accepted < kBurst && listening.wait_readable(5000)) {
        listening.accept();
        ++accepted;
    }
    EXPECT_EQ(accepted, kBurst);
}

}  // namespace
}  // namespace filesend
