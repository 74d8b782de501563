// filesend-serve as a process whose output nobody reads, whose first
// receiver sends END before anything else, or that cannot make a thread:
// none of it may keep a stop from finishing or end in std::terminate.

#include <arpa/inet.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "base/unique_fd.h"
#include "tests/support/child_process.h"
#include "tests/support/contains.h"
#include "tests/support/ports.h"
#include "tests/support/temp_dir.h"

namespace filesend {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using test_support::ChildProcess;
using test_support::contains;
using test_support::TempDir;
using Clock = std::chrono::steady_clock;

constexpr auto kStartTime = 10s;
// The service waits up to 5 s for its connections; a stop may take that and a little more.
constexpr auto kStopTime = 8s;
constexpr std::int64_t kFileSize = 100000;

// A pipe for the program's standard output whose buffer is already full, so
// that every write the program makes to it blocks until the test reads.
class FullPipe {
public:
    FullPipe() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) != 0) throw std::runtime_error("pipe2 failed");
        read_end_ = UniqueFd(fds[0]);
        write_end_ = UniqueFd(fds[1]);
        fill();
    }

    // The write end under a descriptor number that a child inherits.
    int inheritable_write_end() {
        if (!child_end_.valid()) child_end_ = UniqueFd(::fcntl(write_end_.get(), F_DUPFD, 10));
        return child_end_.get();
    }
    // Once the child holds its copy: only the child's end keeps the pipe open.
    void close_write_ends() {
        child_end_.reset();
        write_end_.reset();
    }

    // Reads until the text has come, the writer closed or the time is up.
    bool read_until(const std::string& text, std::chrono::milliseconds within) {
        const auto deadline = Clock::now() + within;
        char block[65536];
        while (!contains(received_, text)) {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            if (left <= 0ms) return false;
            pollfd entry{read_end_.get(), POLLIN, 0};
            if (::poll(&entry, 1, static_cast<int>(left.count())) <= 0) continue;
            const ssize_t got = ::read(read_end_.get(), block, sizeof block);
            if (got <= 0) return false;
            received_.append(block, static_cast<std::size_t>(got));
        }
        return true;
    }
    // What the program wrote, after the bytes that filled the pipe.
    std::string received() const { return received_.substr(std::min(filled_, received_.size())); }

private:
    void fill() {
        const int flags = ::fcntl(write_end_.get(), F_GETFL);
        ::fcntl(write_end_.get(), F_SETFL, flags | O_NONBLOCK);
        const std::string block(4096, 'x');
        for (int round = 0; round < 1024; ++round) {
            const ssize_t written = ::write(write_end_.get(), block.data(), block.size());
            if (written < 0) break;
            filled_ += static_cast<std::size_t>(written);
        }
        // The child must see an ordinary blocking pipe.
        ::fcntl(write_end_.get(), F_SETFL, flags);
    }

    UniqueFd read_end_;
    UniqueFd write_end_;
    UniqueFd child_end_;
    std::string received_;
    std::size_t filled_ = 0;
};

// Connects to 127.0.0.1:port, trying again while the service is starting.
UniqueFd connect_when_listening(std::uint16_t port) {
    const auto deadline = Clock::now() + kStartTime;
    while (Clock::now() < deadline) {
        UniqueFd fd(::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(port);
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (::connect(fd.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
            timeval timeout{5, 0};
            ::setsockopt(fd.get(), SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
            return fd;
        }
        std::this_thread::sleep_for(10ms);
    }
    return UniqueFd();
}

void send_text(const UniqueFd& fd, const std::string& text) {
    ASSERT_EQ(::send(fd.get(), text.data(), text.size(), MSG_NOSIGNAL),
              static_cast<ssize_t>(text.size()));
}

// Everything up to the first CR LF, or what came before the peer closed.
std::string receive_line(const UniqueFd& fd) {
    std::string line;
    char byte = 0;
    while (::recv(fd.get(), &byte, 1, 0) == 1 && byte != '\n') line += byte;
    if (!line.empty() && line.back() == '\r') line.pop_back();
    return line;
}

// Up to `count` bytes, fewer when the peer closes or is silent for the
// receive timeout.
std::string receive_bytes(const UniqueFd& fd, std::int64_t count) {
    std::string bytes;
    char block[65536];
    while (bytes.size() < static_cast<std::size_t>(count)) {
        const ssize_t got = ::recv(fd.get(), block, sizeof block, 0);
        if (got <= 0) break;
        bytes.append(block, static_cast<std::size_t>(got));
    }
    return bytes;
}

class ServeStop : public ::testing::Test {
protected:
    void SetUp() override {
        fs::create_directory(serve_dir_);
        fs::create_directory(log_dir_);
        std::ofstream(serve_dir_ / "data.bin", std::ios::binary)
            << std::string(static_cast<std::size_t>(kFileSize), 'd');
        port_ = test_support::free_port();
    }

    // The serve program with its standard output on the full pipe.
    std::unique_ptr<ChildProcess> start_serve_into(FullPipe& pipe,
                                                   std::vector<std::string> extra = {}) {
        auto serve = start_serve_onto(pipe.inheritable_write_end(), std::move(extra));
        pipe.close_write_ends();
        return serve;
    }

    // The serve program with its standard output on the inheritable descriptor.
    std::unique_ptr<ChildProcess> start_serve_onto(int fd, std::vector<std::string> extra = {}) {
        // Through /proc: the shell's own ">&N" takes only one digit.
        const std::string redirect = "exec \"$0\" \"$@\" >/proc/self/fd/" + std::to_string(fd);
        std::vector<std::string> args{"-c",       redirect, FILESEND_SERVE_PATH,
                                      "data.bin", "--port", std::to_string(port_)};
        args.insert(args.end(), extra.begin(), extra.end());
        return std::make_unique<ChildProcess>("/bin/sh", args, serve_dir_, log_dir_);
    }

    TempDir temp_;
    const fs::path serve_dir_ = temp_.path() / "serve";
    const fs::path log_dir_ = temp_.path() / "logs";
    std::uint16_t port_ = 0;
};

TEST_F(ServeStop, AnEndBeforeAnythingElseLeavesTheFileServedAndNeverAborts) {
    FullPipe pipe;
    const auto serve = start_serve_into(pipe);
    const UniqueFd receiver = connect_when_listening(port_);
    ASSERT_TRUE(receiver.valid()) << serve->errors();
    send_text(receiver, "END\r\nBEGIN\r\n");
    // The answer to BEGIN also shows that END has been handled.
    EXPECT_EQ(receive_line(receiver), std::to_string(kFileSize) + "|data.bin");

    // Now the program may print; what it printed shows it went on serving.
    EXPECT_TRUE(pipe.read_until("传输完成...", kStartTime)) << pipe.received() << serve->errors();
    EXPECT_TRUE(serve->running()) << serve->errors();
    serve->send_signal(SIGTERM);
    EXPECT_EQ(serve->wait_for_exit(kStopTime), 0) << serve->errors();
}

// As under "filesend-serve FILE | head -1": the reader takes the first line
// and leaves. Printing is then over, serving is not.
TEST_F(ServeStop, AReaderThatLeftTheOutputNeitherKillsNorStopsTheService) {
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    UniqueFd read_end(fds[0]);
    const UniqueFd write_end(fds[1]);
    std::unique_ptr<ChildProcess> serve;
    {
        const UniqueFd child_end(::fcntl(write_end.get(), F_DUPFD, 10));
        serve = start_serve_onto(child_end.get());
    }
    // Only the child holds the write end now; wait for its first line.
    bool got_line = false;
    char byte = 0;
    for (int count = 0; count < 4096 && !got_line; ++count) {
        pollfd entry{read_end.get(), POLLIN, 0};
        if (::poll(&entry, 1, 10000) != 1 || ::read(read_end.get(), &byte, 1) != 1) break;
        got_line = byte == '\n';
    }
    ASSERT_TRUE(got_line) << serve->errors();
    read_end.reset();

    const UniqueFd receiver = connect_when_listening(port_);
    ASSERT_TRUE(receiver.valid()) << serve->errors();
    send_text(receiver, "BEGIN\r\n0\r\n32768\r\n65536\r\n98304\r\n");
    EXPECT_EQ(receive_line(receiver), std::to_string(kFileSize) + "|data.bin");
    const std::string file = receive_bytes(receiver, kFileSize);
    EXPECT_TRUE(file == std::string(static_cast<std::size_t>(kFileSize), 'd'))
        << file.size() << " bytes received";
    send_text(receiver, "END\r\n");

    EXPECT_TRUE(serve->running()) << serve->errors();
    serve->send_signal(SIGTERM);
    EXPECT_EQ(serve->wait_for_exit(kStopTime), 0) << serve->errors();
}

// Started with standard input, output and error closed: whatever descriptors
// the program's files and sockets get, it serves whole files and stops cleanly.
TEST_F(ServeStop, ClosedStandardDescriptorsNeitherKillNorStopTheService) {
    const std::vector<std::string> args{"-c",
                                        "exec \"$0\" \"$@\" <&- >&- 2>&-",
                                        FILESEND_SERVE_PATH,
                                        "data.bin",
                                        "--port",
                                        std::to_string(port_)};
    ChildProcess serve("/bin/sh", args, serve_dir_, log_dir_);
    for (int receiver_number = 0; receiver_number < 2; ++receiver_number) {
        SCOPED_TRACE(receiver_number);
        const UniqueFd receiver = connect_when_listening(port_);
        ASSERT_TRUE(receiver.valid());
        send_text(receiver, "BEGIN\r\n0\r\n32768\r\n65536\r\n98304\r\n");
        EXPECT_EQ(receive_line(receiver), std::to_string(kFileSize) + "|data.bin");
        const std::string file = receive_bytes(receiver, kFileSize);
        EXPECT_TRUE(file == std::string(static_cast<std::size_t>(kFileSize), 'd'))
            << file.size() << " bytes received";
        send_text(receiver, "END\r\n");
    }
    EXPECT_TRUE(serve.running());
    serve.send_signal(SIGTERM);
    EXPECT_EQ(serve.wait_for_exit(kStopTime), 0);
}

TEST_F(ServeStop, StopSignalsEndTheProgramWhileNobodyReadsItsOutput) {
    for (const int signal : {SIGINT, SIGTERM}) {
        SCOPED_TRACE(signal == SIGINT ? "SIGINT" : "SIGTERM");
        port_ = test_support::free_port();
        FullPipe pipe;
        const auto serve = start_serve_into(pipe);
        const UniqueFd receiver = connect_when_listening(port_);
        ASSERT_TRUE(receiver.valid()) << serve->errors();
        std::string cancels;
        for (int line = 0; line < 1000; ++line) cancels += "CANCEL\r\n";
        send_text(receiver, cancels);

        serve->send_signal(signal);
        EXPECT_EQ(serve->wait_for_exit(kStopTime), 0) << serve->errors();
    }
}

TEST_F(ServeStop, AThreadThatCannotBeMadeEndsTheProgramWithAMessage) {
#if defined(__SANITIZE_THREAD__) || defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "a sanitizer's runtime cannot lay out its memory under a huge stack limit";
#endif
    // A stack limit of about a terabyte: every new thread asks for that much
    // stack, which the system refuses.
    const std::vector<std::string> args{"-c",
                                        "ulimit -s 1000000000 && exec \"$0\" \"$@\"",
                                        FILESEND_SERVE_PATH,
                                        "data.bin",
                                        "--port",
                                        std::to_string(port_)};
    ChildProcess serve("/bin/sh", args, serve_dir_, log_dir_);
    const auto exit_code = serve.wait_for_exit(kStartTime);
    ASSERT_TRUE(exit_code.has_value());
    EXPECT_EQ(*exit_code, 1) << serve.errors();
    EXPECT_TRUE(contains(serve.errors(), "filesend-serve: ")) << serve.errors();
}

}  // namespace
}  // namespace filesend
