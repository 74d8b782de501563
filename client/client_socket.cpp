#include "client/client_socket.h"

#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <sys/time.h>

#include <cerrno>
#include <cstring>
#include <memory>

#include "client/fetch_error.h"

namespace filesend {
namespace {

struct AddrInfoFree {
    void operator()(addrinfo* list) const { freeaddrinfo(list); }
};
using AddrInfoList = std::unique_ptr<addrinfo, AddrInfoFree>;

std::string endpoint_text(const std::string& host, std::uint16_t port) {
    return host + " port " + std::to_string(port);
}

AddrInfoList resolve_ipv4(const std::string& host, std::uint16_t port) {
    addrinfo hints{};
    hints.ai_family = AF_INET;
    hints.ai_socktype = SOCK_STREAM;
    addrinfo* list = nullptr;
    const int rc = getaddrinfo(host.c_str(), std::to_string(port).c_str(), &hints, &list);
    if (rc != 0) {
        throw FetchError("Cannot resolve " + host + ": " + gai_strerror(rc));
    }
    return AddrInfoList(list);
}

}  // namespace

ClientSocket::ClientSocket(const std::string& host, std::uint16_t port) {
    const AddrInfoList addresses = resolve_ipv4(host, port);
    int last_errno = 0;
    for (const addrinfo* a = addresses.get(); a != nullptr; a = a->ai_next) {
        UniqueFd fd(::socket(a->ai_family, a->ai_socktype | SOCK_CLOEXEC, a->ai_protocol));
        if (!fd.valid()) {
            last_errno = errno;
            continue;
        }
        if (::connect(fd.get(), a->ai_addr, a->ai_addrlen) == 0) {
            const int on = 1;
            ::setsockopt(fd.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
            fd_ = std::move(fd);
            return;
        }
        last_errno = errno;
    }
    throw FetchError("Cannot connect to " + endpoint_text(host, port) + ": " +
                      std::strerror(last_errno));
}

void ClientSocket::send_all(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(fd_.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0) {
            if (errno == EINTR) continue;
            throw FetchError(std::string("Sending to the server failed: ") + std::strerror(errno));
        }
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
}

std::size_t ClientSocket::receive(std::span<char> into) {
    for (;;) {
        const ssize_t got = ::recv(fd_.get(), into.data(), into.size(), 0);
        if (got >= 0) return static_cast<std::size_t>(got);
        if (errno == EINTR) continue;
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            throw EFetchTimeout("No data from the server for " +
                                std::to_string(receive_timeout_.count()) + " ms");
        }
        throw FetchError(std::string("Receiving from the server failed: ") + std::strerror(errno));
    }
}

void ClientSocket::set_receive_timeout(std::chrono::milliseconds timeout) {
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    tv.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
    if (::setsockopt(fd_.get(), SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv) != 0) {
        throw FetchError(std::string("Cannot set the receive timeout: ") + std::strerror(errno));
    }
    receive_timeout_ = timeout;
}

}  // namespace filesend
