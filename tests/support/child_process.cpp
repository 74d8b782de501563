/*
 * Follows a child's progress by polling: the output files are read afresh on each pass, and the
 * child's state comes from wait_for_exit.
 */
#include "tests/support/child_process.h"

#include <thread>

#include "tests/support/temp_dir.h"

namespace filesend::test_support {

using namespace std::chrono_literals;

// A zero wait polls just once. It isn't const because a child found to have exited has its exit
// code stored.
bool ChildProcess::running() { return !wait_for_exit(0ms); }

std::string ChildProcess::output() const { return read_file(stdout_path_); }
std::string ChildProcess::errors() const { return read_file(stderr_path_); }

bool ChildProcess::wait_for_output(const std::string& text, std::chrono::milliseconds within) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    for (;;) {
        if (output().find(text) != std::string::npos) return true;
        if (!running() || std::chrono::steady_clock::now() >= deadline) return false;
        std::this_thread::sleep_for(10ms);
    }
}

std::optional<std::string> ChildProcess::read_line(std::chrono::milliseconds within) {
    const auto deadline = std::chrono::steady_clock::now() + within;
    for (;;) {
        // Read before asking whether the child still runs, so that the last
        // line of a child that has just exited is not lost.
        const bool ran = running();
        const std::string text = output();
        // lines_read_ is a byte offset, not a line count. With "a\nbc\n" the first call finds the
        // LF at 1, returns "a" and moves to 2; the second finds it at 4, returns "bc" and moves to
        // 5. An unfinished line leaves the offset alone.
        const std::size_t lf = text.find('\n', lines_read_);
        if (lf != std::string::npos) {
            std::string line = text.substr(lines_read_, lf - lines_read_);
            lines_read_ = lf + 1;
            return line;
        }
        if (!ran || std::chrono::steady_clock::now() >= deadline) return std::nullopt;
        std::this_thread::sleep_for(10ms);
    }
}

}  // namespace filesend::test_support
