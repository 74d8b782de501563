#pragma once
// Runs one of the programs under test, or a benchmark's helper program, as a
// child process with its output in files, and never lets it outlive its
// parent: the destructor kills and reaps a child that is still running.

#include <chrono>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace filesend::test_support {

// What the child reads as its stdin.
enum class ChildInput {
    none,  // the null device
    pipe,  // a pipe kept open until close_input(): a helper's signal to finish
};

class ChildProcess {
public:
    // Starts `program` with `args` in `work_dir`; stdout and stderr go to
    // files in `log_dir`. Throws std::runtime_error when it cannot start.
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 const std::filesystem::path& work_dir, const std::filesystem::path& log_dir,
                 ChildInput input = ChildInput::none);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The exit code once the child has exited within the time (a child
    // killed by a signal gives 128 + the signal); nullopt when still running.
    std::optional<int> wait_for_exit(std::chrono::milliseconds within);
    // On Windows SIGINT and SIGBREAK are the console's Ctrl-C and Ctrl-Break
    // for the child's own process group; any other signal ends the child
    // with 128 + the signal. False when the system would not send it.
    bool send_signal(int signal);
    bool running();

    std::string output() const;  // stdout so far
    std::string errors() const;  // stderr so far
    // Waits until stdout holds the text or the child exits; true when found.
    bool wait_for_output(const std::string& text, std::chrono::milliseconds within);
    // The next line of stdout without its LF (each line once, in order);
    // nullopt when no whole line comes within the time or the child exits
    // first.
    std::optional<std::string> read_line(std::chrono::milliseconds within);
    // Ends the child's stdin when it is a pipe; nothing otherwise.
    void close_input();

private:
    std::intptr_t process_ = -1;  // the process id, or the process's HANDLE on Windows
    unsigned long process_id_ = 0;
    std::intptr_t input_ = -1;  // the pipe's write end: a descriptor, or a HANDLE on Windows
    std::optional<int> exit_code_;
    std::size_t lines_read_ = 0;  // bytes of stdout consumed by read_line
    std::filesystem::path stdout_path_;
    std::filesystem::path stderr_path_;
};

}  // namespace filesend::test_support
