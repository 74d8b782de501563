#pragma once
// A helper program run beside the benchmark: its stdout is read line by line,
// and closing its stdin asks it to finish.

#include <sys/types.h>

#include <chrono>
#include <string>
#include <vector>

#include "core/unique_fd.h"

namespace filesend::bench {

class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& argv);
    // Closes its stdin and waits for it to end.
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The next line of its stdout without the LF; throws when none comes
    // within `timeout` or the child ends first.
    std::string read_line(std::chrono::milliseconds timeout);
    // Closes its stdin, waits for it and returns its exit status (0:
    // success, -1: it could not be waited for).
    int finish();

private:
    pid_t pid_ = -1;
    UniqueFd to_child_;
    UniqueFd from_child_;
    std::string pending_;
};

// The path of a program built next to this one.
std::string sibling_program(const std::string& name);

}  // namespace filesend::bench
