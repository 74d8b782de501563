#include "tests/support/scripted_server.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/time.h>
#include <unistd.h>

#include <algorithm>
#include <charconv>
#include <memory>
#include <stdexcept>

namespace filesend::test_support {
namespace {

constexpr std::int64_t kChunk = 32768;

void set_receive_timeout(int fd, std::chrono::milliseconds timeout) {
    timeval tv{};
    tv.tv_sec = static_cast<time_t>(timeout.count() / 1000);
    tv.tv_usec = static_cast<suseconds_t>((timeout.count() % 1000) * 1000);
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &tv, sizeof tv);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &tv, sizeof tv);
}

}  // namespace

std::optional<std::string> ScriptPeer::read_line() {
    for (;;) {
        const std::size_t lf = pending_.find('\n');
        if (lf != std::string::npos) {
            std::string line = pending_.substr(0, lf);
            pending_.erase(0, lf + 1);
            if (!line.empty() && line.back() == '\r') line.pop_back();
            return line;
        }
        char buffer[4096];
        const ssize_t got = ::recv(fd_, buffer, sizeof buffer, 0);
        if (got <= 0) return std::nullopt;
        pending_.append(buffer, static_cast<std::size_t>(got));
    }
}

bool ScriptPeer::send(std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

ScriptedServer::ScriptedServer(Script script, std::chrono::milliseconds timeout, int clients)
    : timeout_(timeout),
      clients_(clients),
      listener_(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0)) {
    if (!listener_.valid()) throw std::runtime_error("socket failed");
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = 0;
    if (::bind(listener_.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
        ::listen(listener_.get(), 4) != 0) {
        throw std::runtime_error("bind or listen on 127.0.0.1 failed");
    }
    socklen_t length = sizeof address;
    ::getsockname(listener_.get(), reinterpret_cast<sockaddr*>(&address), &length);
    port_ = ntohs(address.sin_port);
    thread_ = std::jthread([this, script = std::move(script)] { serve(script); });
}

ScriptedServer::~ScriptedServer() { join(); }

void ScriptedServer::join() {
    if (thread_.joinable()) thread_.join();
}

void ScriptedServer::serve(const Script& script) {
    for (int served = 0; served < clients_; ++served) {
        pollfd ready{listener_.get(), POLLIN, 0};
        if (::poll(&ready, 1, static_cast<int>(timeout_.count())) != 1) return;
        const UniqueFd client(::accept4(listener_.get(), nullptr, nullptr, SOCK_CLOEXEC));
        if (!client.valid()) return;
        set_receive_timeout(client.get(), timeout_);
        // As the service does: a chunk's last segment must not wait for the
        // client's delayed acknowledgement.
        const int on = 1;
        ::setsockopt(client.get(), IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        ScriptPeer peer(client.get());
        script(peer);
    }
}

ServedContent content_of(std::string bytes) {
    const auto size = static_cast<std::int64_t>(bytes.size());
    return {size, [bytes = std::move(bytes)](std::int64_t offset, std::int64_t length) {
                return bytes.substr(static_cast<std::size_t>(offset),
                                    static_cast<std::size_t>(length));
            }};
}

ServedContent content_of_file(const std::filesystem::path& path) {
    auto fd = std::make_shared<UniqueFd>(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!fd->valid()) throw std::runtime_error("cannot open " + path.string());
    const auto size = static_cast<std::int64_t>(std::filesystem::file_size(path));
    return {size, [fd](std::int64_t offset, std::int64_t length) {
                std::string bytes(static_cast<std::size_t>(length), '\0');
                const ssize_t got = ::pread(fd->get(), bytes.data(), bytes.size(), offset);
                bytes.resize(static_cast<std::size_t>(std::max<ssize_t>(got, 0)));
                return bytes;
            }};
}

ScriptedServer::Script file_server_script(std::string name, ServedContent content,
                                          std::optional<std::int64_t> stop_after,
                                          AfterStop after_stop, ScriptHooks hooks) {
    return [name = std::move(name), content = std::move(content), stop_after, after_stop,
            hooks = std::move(hooks)](ScriptPeer& peer) {
        std::int64_t sent = 0;
        while (const auto line = peer.read_line()) {
            if (hooks.on_line) hooks.on_line(*line);
            if (*line == "BEGIN") {
                peer.send(std::to_string(content.size) + "|" + name + "\r\n");
                continue;
            }
            if (*line == "END") continue;
            std::int64_t offset = 0;
            const auto [end, ec] =
                std::from_chars(line->data(), line->data() + line->size(), offset);
            if (ec != std::errc{} || end != line->data() + line->size() || offset < 0 ||
                offset > content.size) {
                return;
            }
            if (stop_after && sent >= *stop_after) continue;  // hanging: read on, send nothing
            auto n = std::min(kChunk, content.size - offset);
            if (stop_after && sent + n > *stop_after) n = *stop_after - sent;
            peer.send(content.read(offset, n));
            sent += n;
            if (stop_after && sent >= *stop_after && after_stop == AfterStop::close) return;
        }
    };
}

ScriptedServer::Script file_server_script(std::string name, std::string content,
                                          std::optional<std::int64_t> stop_after) {
    return file_server_script(std::move(name), content_of(std::move(content)), stop_after);
}

}  // namespace filesend::test_support
