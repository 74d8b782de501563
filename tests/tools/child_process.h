#pragma once
// Runs one of the programs under test as a child process with its output in
// files, and never lets it outlive the test: the destructor kills and reaps
// a child that is still running.

#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace filesend::testing {

class ChildProcess {
public:
    // Starts `program` with `args` in `work_dir`; stdout and stderr go to
    // files in `log_dir`. Throws std::runtime_error when it cannot start.
    ChildProcess(const std::string& program, const std::vector<std::string>& args,
                 const std::filesystem::path& work_dir, const std::filesystem::path& log_dir);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The exit code once the child has exited within the time (a child
    // killed by a signal gives 128 + the signal); nullopt when still running.
    std::optional<int> wait_for_exit(std::chrono::milliseconds within);
    void send_signal(int signal);
    bool running();

    std::string output() const;  // stdout so far
    std::string errors() const;  // stderr so far
    // Waits until stdout holds the text or the child exits; true when found.
    bool wait_for_output(const std::string& text, std::chrono::milliseconds within);

private:
    pid_t pid_ = -1;
    std::optional<int> exit_code_;
    std::filesystem::path stdout_path_;
    std::filesystem::path stderr_path_;
};

// A port that nothing listened on a moment ago (bound to 0 and read back).
std::uint16_t free_port();

// Whole file as bytes.
std::string read_file(const std::filesystem::path& path);

// A fresh, empty folder under the system's temporary folder, removed with
// everything in it when the object goes.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

}  // namespace filesend::testing
