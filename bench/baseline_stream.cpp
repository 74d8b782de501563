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

#include "bench/loopback_socket.h"
#include "bench/stats.h"
#include "core/system_error_text.h"
#include "protocol/chunk_size.h"

namespace filesend::bench {
namespace {

constexpr auto kBlock = static_cast<std::size_t>(kMaxChunkSize);
constexpr std::chrono::milliseconds kIoTimeout{10000};

double thread_cpu_seconds() {
    timespec time{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &time);
    return static_cast<double>(time.tv_sec) + static_cast<double>(time.tv_nsec) / 1e9;
}

// Returns the CPU time the sending took on this thread.
double send_file(const Socket& listener, const std::filesystem::path& path) {
    const double cpu_start = thread_cpu_seconds();
    Socket client = accept_client(listener, kIoTimeout);
    set_io_timeout(client, kIoTimeout);
    UniqueFd file(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        throw std::runtime_error("open " + path.string() + ": " + system_error_text(errno));
    }
    std::array<char, kBlock> block{};
    for (off_t offset = 0;;) {
        const ssize_t got = ::pread(file.get(), block.data(), block.size(), offset);
        if (got < 0) throw std::runtime_error(std::string("pread: ") + system_error_text(errno));
        if (got == 0) break;
        send_all(client, {block.data(), static_cast<std::size_t>(got)});
        offset += got;
    }
    return thread_cpu_seconds() - cpu_start;
}

}  // namespace

StreamResult stream_file_over_loopback(const std::filesystem::path& path) {
    std::uint16_t port = 0;
    Socket listener = listen_on_loopback(port);
    std::exception_ptr sender_failure;
    StreamResult result;
    {
        std::jthread sender([&] {
            try {
                result.sender_cpu_seconds = send_file(listener, path);
            } catch (const std::exception&) {
                sender_failure = std::current_exception();
            }
        });
        Stopwatch clock;
        Socket socket = connect_to_loopback(port);
        set_io_timeout(socket, kIoTimeout);
        std::array<char, kBlock> block{};
        for (;;) {
            const std::size_t got = receive_some(socket, block);
            if (got == 0) break;
            result.bytes += static_cast<std::int64_t>(got);
        }
        result.seconds = clock.seconds();
    }
    if (sender_failure) std::rethrow_exception(sender_failure);
    return result;
}

}  // namespace filesend::bench
