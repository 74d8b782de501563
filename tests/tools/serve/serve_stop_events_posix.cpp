/*
 * Lists SIGINT and SIGTERM as stop requests, both exiting 0.
 */
#include <csignal>

#include "tests/tools/serve/serve_stop_events.h"

namespace filesend {

std::vector<ServeStopEvent> serve_stop_events() {
    return {{"SIGINT", SIGINT, 0}, {"SIGTERM", SIGTERM, 0}};
}

}  // namespace filesend
