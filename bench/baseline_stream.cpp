/*
 * Sends a file through one loopback TCP connection, with a sender thread at one end and the
 * calling thread at the other, and measures both. The sender accepts one client and loops over
 * pread and send; the caller connects, counts the bytes it receives and discards them. The two
 * share the listener, the result and an exception slot. The caller reads what the sender left in
 * the last two only after the thread has been joined.
 */
#include "bench/baseline_stream.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <exception>
#include <stdexcept>
#include <string>
#include <thread>

#include "base/system_error_text.h"
#include "base/unique_fd.h"
#include "bench/stats.h"
#include "protocol/chunk_size.h"
#include "tests/support/test_socket.h"

namespace filesend::bench {
namespace {

using test_support::Received;
using test_support::socket_failure_text;
using test_support::TestSocket;

constexpr auto kBlock = static_cast<std::size_t>(kMaxChunkSize);
constexpr std::chrono::milliseconds kIoTimeout{10000};

// This clock counts only the calling thread, so the receiving side's work and the time spent
// blocked are left out. 2 s and 500,000,000 ns give 2.5.
double thread_cpu_seconds() {
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

// Returns the CPU time the sending took on this thread.
double send_file(const TestSocket& listener, const std::filesystem::path& path) {
    const double cpu_start = thread_cpu_seconds();
    // Waits for the client a bounded time, so that a failed client cannot hang a run.
    if (!listener.wait_readable(kIoTimeout))
        throw std::runtime_error("no client connected in time");
    TestSocket client = listener.accept();
    if (!client.is_open()) throw std::runtime_error(socket_failure_text("accept"));
    client.set_timeouts(kIoTimeout);
    UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        throw std::runtime_error("open " + path.string() + ": " + system_error_text(errno));
    }
    std::array<char, kBlock> block{};
    // The offset advances by what pread returned, not by the block size, so a short read loses
    // nothing; a read of 0 bytes is the end of the file.
    for (off_t offset = 0;;) {
        const ssize_t got = ::pread(file.get(), block.data(), block.size(), offset);
        if (got < 0) throw std::runtime_error(std::string("pread: ") + system_error_text(errno));
        if (got == 0) break;
        if (!client.send_all({block.data(), static_cast<std::size_t>(got)})) {
            throw std::runtime_error(socket_failure_text("send"));
        }
        offset += got;
    }
    return thread_cpu_seconds() - cpu_start;
}

}  // namespace

StreamResult stream_file_over_loopback(const std::filesystem::path& path) {
    // Listening starts before the thread does, so the connect below succeeds even if the sender
    // has not reached accept yet. Declared outside the block, the listener outlives the thread
    // that uses it by reference.
    const TestSocket listener = TestSocket::listen_on_loopback(16);
    const std::uint16_t port = listener.local_port();
    // An exception that left the thread function would end the process, so it is stored here and
    // rethrown on the calling thread.
    std::exception_ptr sender_failure;
    StreamResult result;
    {
        // The jthread joins at the end of this block. The socket below is declared later and so is
        // destroyed first, also when the receive loop throws.
        std::jthread sender([&] {
            try {
                result.sender_cpu_seconds = send_file(listener, path);
            } catch (const std::exception&) {
                sender_failure = std::current_exception();
            }
        });
        Stopwatch clock;
        const TestSocket socket = TestSocket::open_tcp();
        socket.connect_loopback(port);
        socket.set_timeouts(kIoTimeout);
        std::array<char, kBlock> block{};
        auto last_bytes = std::chrono::steady_clock::now();
        for (;;) {
            const Received got = socket.receive(block.data(), block.size());
            if (got.reset) throw std::runtime_error("the sender reset the stream");
            if (got.end_of_stream) break;
            // A receive may return with no bytes, no end and no reset; that is tolerated until 10
            // seconds have passed since bytes last arrived.
            if (got.count > 0) {
                result.bytes += static_cast<std::int64_t>(got.count);
                last_bytes = std::chrono::steady_clock::now();
            } else if (std::chrono::steady_clock::now() - last_bytes > kIoTimeout) {
                throw std::runtime_error("the stream stalled");
            }
        }
        // Read inside the block, so that waiting for the sender thread to finish is not part of
        // the time.
        result.seconds = clock.seconds();
    }
    if (sender_failure) std::rethrow_exception(sender_failure);
    return result;
}

}  // namespace filesend::bench
