/*
 * Starts, signals and reaps a child process on POSIX. The constructor queues the working directory
 * and the three standard streams as spawn actions, then keeps the process id and, for a pipe, its
 * write end. A child can be reaped just once, so exit_code_ marks that this has happened, and the
 * other methods check it before using the process id.
 */
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stdexcept>
#include <thread>
#include <utility>

#include "base/unique_fd.h"
#include "tests/support/child_process.h"

extern char** environ;

namespace filesend::test_support {
namespace {

using namespace std::chrono_literals;
constexpr auto kPollInterval = 10ms;

// A child ended by SIGKILL (9) gives 137, as a shell would report it.
std::optional<int> exit_code_of(int status) {
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return std::nullopt;
}

}  // namespace

ChildProcess::ChildProcess(const std::string& program, const std::vector<std::string>& args,
                           const std::filesystem::path& work_dir,
                           const std::filesystem::path& log_dir, ChildInput input) {
    // Together with the process id, the counter gives each child of this process its own pair of
    // log files.
    static int counter = 0;
    const std::string stem = "child" + std::to_string(getpid()) + "_" + std::to_string(++counter);
    stdout_path_ = log_dir / (stem + ".out");
    stderr_path_ = log_dir / (stem + ".err");

    std::vector<std::string> argv_text{program};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into the strings of argv_text, so that vector must be complete before this loop:
    // growing it later could move them and leave the pointers dangling.
    for (std::string& arg : argv_text) argv.push_back(arg.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The actions run in the child in the order added, so relative paths in the later ones are
    // resolved from work_dir.
    posix_spawn_file_actions_addchdir_np(&actions, work_dir.c_str());
    // The pipe's ends are closed on exec: the child has only its stdin, and
    // no other child holds the write end open.
    UniqueFd input_end;
    UniqueFd write_end;
    if (input == ChildInput::pipe) {
        int ends[2];
        if (::pipe2(ends, O_CLOEXEC) != 0) throw std::runtime_error("cannot make a pipe");
        input_end = UniqueFd(ends[0]);
        write_end = UniqueFd(ends[1]);
        // The copy made by dup2 doesn't inherit O_CLOEXEC, so stdin stays open across the exec.
        posix_spawn_file_actions_adddup2(&actions, input_end.get(), STDIN_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, stdout_path_.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, stderr_path_.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int rc = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) throw std::runtime_error("cannot start " + program);
    process_ = pid;
    // Ownership passes to input_ only once the child has started; if the spawn fails, write_end
    // still closes the descriptor.
    if (write_end.valid()) input_ = write_end.release();
}

void ChildProcess::close_input() {
    // The exchange leaves -1 behind, so a second call, such as the destructor's, does nothing.
    if (input_ >= 0) ::close(static_cast<int>(std::exchange(input_, -1)));
}

ChildProcess::~ChildProcess() {
    close_input();
    if (!exit_code_) {
        ::kill(pid_t(process_), SIGKILL);
        int status = 0;
        ::waitpid(pid_t(process_), &status, 0);
    }
}

std::optional<int> ChildProcess::wait_for_exit(std::chrono::milliseconds within) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    while (!exit_code_) {
        int status = 0;
        // WNOHANG returns 0 while the child runs. The deadline is checked after this call, so even
        // a zero wait polls once.
        const pid_t done = ::waitpid(pid_t(process_), &status, WNOHANG);
        if (done == pid_t(process_)) {
            exit_code_ = exit_code_of(status);
            break;
        }
        if (std::chrono::steady_clock::now() >= deadline) break;
        std::this_thread::sleep_for(kPollInterval);
    }
    return exit_code_;
}

bool ChildProcess::send_signal(int signal) {
    // Once the child is reaped the system may give its process id to another process, so no signal
    // is sent then.
    return !exit_code_ && ::kill(pid_t(process_), signal) == 0;
}

}  // namespace filesend::test_support
