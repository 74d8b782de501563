/*
 * Maps console events to signal numbers, and undoes an inherited Ctrl-C ignore before adding the
 * handler to the process's list.
 */
#include "tools/common/console_events_windows.h"

#include <csignal>

namespace filesend {

int signal_of_console_event(DWORD event) {
    return event == CTRL_C_EVENT || event == CTRL_BREAK_EVENT ? SIGINT : SIGTERM;
}

void take_console_events(PHANDLER_ROUTINE handler) {
    ::SetConsoleCtrlHandler(nullptr, FALSE);
    ::SetConsoleCtrlHandler(handler, TRUE);
}

}  // namespace filesend
