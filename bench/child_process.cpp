/*
 * Spawns a program with one pipe on its stdin and another on its stdout, and keeps only the
 * parent's two ends. read_line() gathers output in pending_ and cuts it at each LF, while finish()
 * closes the stdin pipe and reaps the process. The destructor calls finish() only while pid_ is
 * positive, so a child that was already waited for is not waited for again.
 */
#include "bench/child_process.h"

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <filesystem>
#include <stdexcept>

#include "core/system_error_text.h"

extern char** environ;

namespace filesend::bench {
namespace {

[[noreturn]] void fail(const std::string& what) {
    throw std::runtime_error(what + ": " + system_error_text(errno));
}

struct Pipe {
    UniqueFd read_end;
    UniqueFd write_end;
};

Pipe make_pipe() {
    int ends[2];
    // Close-on-exec keeps these descriptors out of the child; the copies dup2 makes lack the flag
    // and survive. Otherwise the child would hold the write end of its own stdin and never see it
    // end.
    if (::pipe2(ends, O_CLOEXEC) != 0) fail("pipe2");
    return {UniqueFd(ends[0]), UniqueFd(ends[1])};
}

class SpawnActions {
public:
    SpawnActions() { ::posix_spawn_file_actions_init(&actions_); }
    ~SpawnActions() { ::posix_spawn_file_actions_destroy(&actions_); }
    SpawnActions(const SpawnActions&) = delete;
    SpawnActions& operator=(const SpawnActions&) = delete;
    void duplicate(int from, int to) { ::posix_spawn_file_actions_adddup2(&actions_, from, to); }
    const posix_spawn_file_actions_t* get() const { return &actions_; }

private:
    posix_spawn_file_actions_t actions_;
};

}  // namespace

ChildProcess::ChildProcess(const std::vector<std::string>& argv) {
    Pipe input = make_pipe();
    Pipe output = make_pipe();
    SpawnActions actions;
    actions.duplicate(input.read_end.get(), STDIN_FILENO);
    actions.duplicate(output.write_end.get(), STDOUT_FILENO);
    std::vector<char*> arguments;
    for (const std::string& argument : argv)
        arguments.push_back(const_cast<char*>(argument.c_str()));
    arguments.push_back(nullptr);
    const int failure =
        ::posix_spawn(&pid_, arguments[0], actions.get(), nullptr, arguments.data(), environ);
    if (failure != 0) {
        // posix_spawn returns its error instead of setting errno, which fail() reads.
        errno = failure;
        fail("posix_spawn " + argv.at(0));
    }
    // The other two ends close when the constructor returns; a write end kept here would hide the
    // child's exit from read_line().
    to_child_ = std::move(input.write_end);
    from_child_ = std::move(output.read_end);
}

ChildProcess::~ChildProcess() {
    if (pid_ > 0) finish();
}

std::string ChildProcess::read_line(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        // Buffered lines come first: one read may bring several, and they are returned even after
        // the deadline.
        const std::size_t lf = pending_.find('\n');
        if (lf != std::string::npos) {
            std::string line = pending_.substr(0, lf);
            pending_.erase(0, lf + 1);
            return line;
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0) throw std::runtime_error("the helper program sent no line in time");
        pollfd waiting{from_child_.get(), POLLIN, 0};
        if (::poll(&waiting, 1, static_cast<int>(left.count())) < 0 && errno != EINTR) {
            fail("poll");
        }
        // A timed-out or interrupted poll leaves revents at 0, so the loop goes back to the
        // deadline check.
        if ((waiting.revents & (POLLIN | POLLHUP)) == 0) continue;
        char bytes[4096];
        const ssize_t got = ::read(from_child_.get(), bytes, sizeof bytes);
        if (got < 0 && errno != EINTR) fail("read");
        if (got == 0) throw std::runtime_error("the helper program ended early");
        if (got > 0) pending_.append(bytes, static_cast<std::size_t>(got));
    }
}

int ChildProcess::finish() {
    to_child_ = UniqueFd();  // end of its stdin: the helper's signal to finish
    int status = 0;
    pid_t waited = 0;
    do {
        waited = ::waitpid(pid_, &status, 0);
    } while (waited < 0 && errno == EINTR);
    pid_ = -1;
    if (waited < 0) return -1;
    // A child killed by a signal reports 128 plus the signal number, as shells do: signal 9 gives
    // 137.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

std::string sibling_program(const std::string& name) {
    return (std::filesystem::read_symlink("/proc/self/exe").parent_path() / name).string();
}

}  // namespace filesend::bench
