/*
 * Serves one file over loopback TCP with a thread per connection. The constructor opens the file,
 * builds the header reply once and starts an accepting thread, which hands each client socket to a
 * LeanConnection on a thread of its own. That object cuts the received bytes into lines and
 * answers each before it looks for the next, so replies leave in request order. Connections share
 * the descriptor, size and header without a lock, since nothing writes them once the accepting
 * thread runs.
 */
#include "bench/lean_server.h"

#include <fcntl.h>
#include <sys/socket.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>

#include "protocol/chunk_size.h"
#include "protocol/command_word.h"
#include "protocol/header_line.h"
#include "protocol/line_limit.h"

namespace filesend::bench {
namespace {

using test_support::TestSocket;

constexpr auto kChunk = static_cast<std::size_t>(kMaxChunkSize);
constexpr auto kMaxLine = static_cast<std::size_t>(kMaxLineLength);

class LeanConnection {
public:
    // The descriptor and the header text are borrowed from LeanServer, which must outlive the
    // connection; the socket is owned.
    LeanConnection(TestSocket socket, int file, std::int64_t size, std::string_view header)
        : socket_(std::move(socket)), file_(file), size_(size), header_(header) {}

    void serve() {
        socket_.set_no_delay();
        try {
            while (true) {
                const std::string_view line = next_line();
                // An empty line has a non-null data pointer, so it still reaches answer, where it
                // fails to parse and ends the connection.
                if (line.data() == nullptr || !answer(line)) return;
            }
        } catch (const std::runtime_error&) {
            // A receive that failed ends the connection, as its end would.
        }
    }

private:
    // The next line without its CR LF; a null view at the end of the stream.
    std::string_view next_line() {
        while (true) {
            const auto* lf =
                static_cast<const char*>(std::memchr(input_.get() + begin_, '\n', end_ - begin_));
            if (lf != nullptr) {
                std::string_view line(input_.get() + begin_, lf - (input_.get() + begin_));
                begin_ = static_cast<std::size_t>(lf - input_.get()) + 1;
                if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
                return line;
            }
            // Past this check at most kMaxLine bytes are kept, and the receive asks for at most
            // kChunk more, so the input buffer of kMaxLine + 2 * kChunk has room.
            if (end_ - begin_ > kMaxLine) return {};
            std::memmove(input_.get(), input_.get() + begin_, end_ - begin_);
            end_ -= begin_;
            begin_ = 0;
            const test_support::Received got = socket_.receive(input_.get() + end_, kChunk);
            if (got.count == 0) return {};
            end_ += got.count;
        }
    }

    bool answer(std::string_view line) {
        if (line == kBeginWord) return socket_.send_all(header_);
        if (line == kEndWord || line == kCancelWord) return true;
        std::int64_t offset = 0;
        const auto [end, error] = std::from_chars(line.data(), line.data() + line.size(), offset);
        // The whole line must be one decimal number: "12x" stops short of the end and is refused.
        if (error != std::errc() || end != line.data() + line.size()) return false;
        if (offset < 0 || offset > size_) return false;
        // An offset 10 bytes before the end gives a reply of 10 bytes; one equal to the size
        // passes the check above and gives length 0.
        const auto length =
            static_cast<std::size_t>(std::min<std::int64_t>(size_ - offset, kMaxChunkSize));
        // pread takes the offset itself, so connections sharing the descriptor do not move each
        // other's position.
        const ssize_t got = ::pread(file_, chunk_.get(), length, offset);
        if (got != static_cast<ssize_t>(length)) return false;
        return socket_.send_all({chunk_.get(), length});
    }

    TestSocket socket_;
    int file_;
    std::int64_t size_;
    std::string_view header_;
    std::unique_ptr<char[]> input_ = std::make_unique_for_overwrite<char[]>(kMaxLine + 2 * kChunk);
    std::size_t begin_ = 0;
    std::size_t end_ = 0;
    std::unique_ptr<char[]> chunk_ = std::make_unique_for_overwrite<char[]>(kChunk);
};

}  // namespace

LeanServer::LeanServer(const std::filesystem::path& path)
    : file_(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {
    struct stat status {};
    if (!file_.valid() || ::fstat(file_.get(), &status) != 0) {
        throw std::runtime_error("open " + path.string() + ": " + std::strerror(errno));
    }
    size_ = status.st_size;
    header_ = header_line_text(size_, path.filename().string()) + "\r\n";
    listener_ = TestSocket::listen_on_loopback(16);
    port_ = listener_.local_port();
    acceptor_ = std::jthread([this] { accept_loop(); });
}

LeanServer::~LeanServer() {
    // Ends the blocked accept; the connections end with their clients.
    ::shutdown(static_cast<int>(listener_.handle()), SHUT_RDWR);
    // Joined first: accept_loop appends to connections_ without a lock, so the vector may be
    // cleared only when that thread has ended.
    acceptor_.join();
    connections_.clear();
}

void LeanServer::accept_loop() {
    while (true) {
        TestSocket client = listener_.accept();
        if (!client.is_open()) return;
        connections_.emplace_back([this, socket = std::move(client)]() mutable {
            LeanConnection(std::move(socket), file_.get(), size_, header_).serve();
        });
    }
}

}  // namespace filesend::bench
