#include <csignal>

#include "tests/tools/serve/serve_stop_events.h"

namespace filesend {

// ChildProcess sends these as the console's Ctrl-C and Ctrl-Break.
std::vector<ServeStopEvent> serve_stop_events() {
    return {{"CtrlC", SIGINT, 0},
            {"CtrlBreak", SIGBREAK, 0,
             "Wine 8 cannot generate Ctrl-Break for a process group (ERROR_INVALID_HANDLE)"}};
}

}  // namespace filesend
