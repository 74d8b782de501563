#pragma once
// The requests that stop filesend-serve on this platform, as a test sends
// them to a child process, and the exit code each must give.

#include <string>
#include <vector>

namespace filesend {

struct ServeStopEvent {
    std::string name;  // letters and digits only: it names a test
    int signal;        // for ChildProcess::send_signal
    int exit_code;
    // Why a test cannot send it, where the system may refuse.
    std::string cannot_send = "the system would not send it";
};

std::vector<ServeStopEvent> serve_stop_events();

}  // namespace filesend
