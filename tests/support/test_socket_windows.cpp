/*
 * Implements TestSocket with Winsock calls on IPv4 loopback sockets, with the outcomes its callers
 * expect on each platform. Winsock is started in open_tcp, which a listener also goes through, so
 * it is running before another member needs it on a socket made here. Errors come from
 * WSAGetLastError instead of errno, and new sockets pass through not_inherited, which also turns
 * INVALID_SOCKET into kNone.
 */
#include <windows.h>
#include <winsock2.h>
#include <ws2tcpip.h>

#include <stdexcept>

#include "base/system_error_text.h"
#include "socket/winsock_start.h"
#include "tests/support/test_socket.h"

namespace filesend::test_support {
namespace {

SOCKET socket_of(TestSocket::Handle handle) { return static_cast<SOCKET>(handle); }

sockaddr_in loopback_address(std::uint16_t port) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(port);
    return address;
}

// A child process started by a test must not hold the test's sockets open.
TestSocket::Handle not_inherited(SOCKET socket) {
    // Accepting may fail, and its caller then gets a TestSocket that is not open instead of an
    // exception.
    if (socket == INVALID_SOCKET) return TestSocket::kNone;
    // Needed for accepted sockets above all, since accept() takes no flag against inheritance as
    // WSASocketW does.
    SetHandleInformation(reinterpret_cast<HANDLE>(socket), HANDLE_FLAG_INHERIT, 0);
    return static_cast<TestSocket::Handle>(socket);
}

}  // namespace

// Reads the calling thread's last Winsock error, so it must run right after the failed call.
std::string socket_failure_text(const char* what) {
    return std::string(what) + ": " + system_error_text(WSAGetLastError());
}

TestSocket TestSocket::open_tcp() {
    if (const int error = start_winsock_once(); error != 0) {
        // The startup error is the returned code itself; WSAGetLastError cannot be relied on when
        // Winsock did not start.
        throw std::runtime_error("WSAStartup: " + system_error_text(error));
    }
    // The receive and send timeouts of set_timeouts() work only on a socket created with
    // WSA_FLAG_OVERLAPPED; the calls here still block.
    const SOCKET socket = WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0,
                                     WSA_FLAG_OVERLAPPED | WSA_FLAG_NO_HANDLE_INHERIT);
    if (socket == INVALID_SOCKET) throw std::runtime_error(socket_failure_text("socket"));
    return TestSocket(not_inherited(socket));
}

TestSocket TestSocket::listen_on_loopback(int backlog) {
    TestSocket socket = open_tcp();
    // Port 0 lets the system choose; local_port() then tells which one it was.
    const sockaddr_in address = loopback_address(0);
    if (::bind(socket_of(socket.handle_), reinterpret_cast<const sockaddr*>(&address),
               sizeof address) != 0 ||
        ::listen(socket_of(socket.handle_), backlog) != 0) {
        throw std::runtime_error(socket_failure_text("cannot listen on a loopback port"));
    }
    return socket;
}

void TestSocket::set_timeouts(std::chrono::milliseconds timeout) const {
    // Winsock takes these limits as a DWORD of milliseconds, not as a timeval: 5000 ms is passed
    // as 5000. Here too 0 means no limit.
    const auto ms = static_cast<DWORD>(timeout.count());
    ::setsockopt(socket_of(handle_), SOL_SOCKET, SO_RCVTIMEO, reinterpret_cast<const char*>(&ms),
                 sizeof ms);
    ::setsockopt(socket_of(handle_), SOL_SOCKET, SO_SNDTIMEO, reinterpret_cast<const char*>(&ms),
                 sizeof ms);
}

void TestSocket::set_no_delay() const {
    const BOOL on = TRUE;
    ::setsockopt(socket_of(handle_), IPPROTO_TCP, TCP_NODELAY, reinterpret_cast<const char*>(&on),
                 sizeof on);
}

void TestSocket::set_linger_zero() const {
    // Lingering on, for 0 seconds: closesocket() then aborts the connection.
    const linger option{1, 0};
    ::setsockopt(socket_of(handle_), SOL_SOCKET, SO_LINGER, reinterpret_cast<const char*>(&option),
                 sizeof option);
}

void TestSocket::bind_loopback_source(unsigned char last_byte) const {
    sockaddr_in address = loopback_address(0);
    // Keeps the upper three bytes of the loopback address: last_byte 5 turns 0x7F000001 into
    // 0x7F000005. Port 0 leaves the source port to the system.
    address.sin_addr.s_addr = htonl((INADDR_LOOPBACK & ~0xFFu) | last_byte);
    if (::bind(socket_of(handle_), reinterpret_cast<const sockaddr*>(&address), sizeof address) !=
        0) {
        throw std::runtime_error(socket_failure_text("bind"));
    }
}

void TestSocket::connect_loopback(std::uint16_t port) const {
    const sockaddr_in address = loopback_address(port);
    if (::connect(socket_of(handle_), reinterpret_cast<const sockaddr*>(&address),
                  sizeof address) != 0) {
        throw std::runtime_error(socket_failure_text("connect"));
    }
}

std::uint16_t TestSocket::local_port() const {
    sockaddr_in address{};
    int length = sizeof address;
    if (::getsockname(socket_of(handle_), reinterpret_cast<sockaddr*>(&address), &length) != 0) {
        throw std::runtime_error(socket_failure_text("getsockname"));
    }
    return ntohs(address.sin_port);
}

bool TestSocket::wait_readable(std::chrono::milliseconds within) const {
    WSAPOLLFD ready{socket_of(handle_), POLLRDNORM, 0};
    const int count = ::WSAPoll(&ready, 1, static_cast<INT>(within.count()));
    if (count == SOCKET_ERROR) throw std::runtime_error(socket_failure_text("WSAPoll"));
    // 0 means the time ran out. A closed or failed connection also counts as ready, and the next
    // receive tells it from data.
    return count > 0;
}

TestSocket TestSocket::accept() const {
    return TestSocket(not_inherited(::accept(socket_of(handle_), nullptr, nullptr)));
}

// `n` must be above 0 and fit an int, the length type of recv(). The error code is looked at only
// after a negative result, as it says nothing about a receive that succeeded.
Received TestSocket::receive(char* into, std::size_t n) const {
    Received result;
    const int got = ::recv(socket_of(handle_), into, static_cast<int>(n), 0);
    if (got > 0) {
        result.count = static_cast<std::size_t>(got);
        return result;
    }
    if (got == 0) {
        result.end_of_stream = true;
        return result;
    }
    switch (WSAGetLastError()) {
        case WSAECONNRESET:
        // An abort by the local system ends the connection as a peer's reset does, so tests see
        // the same outcome for both.
        case WSAECONNABORTED:
            result.end_of_stream = true;
            result.reset = true;
            break;
        case WSAEINTR:
        case WSAEWOULDBLOCK:
        // An expired set_timeouts() limit arrives as this code, where POSIX reports EAGAIN; both
        // become retry.
        case WSAETIMEDOUT:
            result.retry = true;
            break;
        default:
            throw std::runtime_error(socket_failure_text("recv"));
    }
    return result;
}

std::size_t TestSocket::send_some(const char* bytes, std::size_t n) const {
    const int sent = ::send(socket_of(handle_), bytes, static_cast<int>(n), 0);
    // SOCKET_ERROR is -1 and becomes 0, which makes send_all() stop and return false. Windows has
    // no SIGPIPE to suppress.
    return sent > 0 ? static_cast<std::size_t>(sent) : 0;
}

// Ends the sending side only, so the peer's answer can still be received.
void TestSocket::shutdown_send() const { ::shutdown(socket_of(handle_), SD_SEND); }

void TestSocket::close() {
    // Clearing the handle along with closing it makes a second close(), or the destructor after
    // it, do nothing.
    if (handle_ != kNone) ::closesocket(socket_of(std::exchange(handle_, kNone)));
}

}  // namespace filesend::test_support
