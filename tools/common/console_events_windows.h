#pragma once
// The console's stop events, read alike by both terminal programs on
// Windows.

#include <windows.h>

namespace filesend {

// The signal a console event stands for, which the exit code of an
// interrupted program tells (128 + it): SIGINT for Ctrl-C and Ctrl-Break,
// SIGTERM for closing the console (and logging off or shutting down).
int signal_of_console_event(DWORD event);

// Makes `handler` take the process's console events, Ctrl-C included: a
// program started in a new process group has Ctrl-C turned off.
void take_console_events(PHANDLER_ROUTINE handler);

}  // namespace filesend
