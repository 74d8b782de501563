#pragma once
// Ctrl-C (SIGINT) and SIGTERM during a fetch, or on Windows Ctrl-C and
// Ctrl-Break (taken as SIGINT) and the console's close (as SIGTERM), are
// handed to the receive (receive/interrupt_watch.h), which ends in order;
// the program then exits with 128 + the signal. Each platform's file
// (fetch_interrupts_posix.cpp, fetch_interrupts_windows.cpp) installs them.

namespace filesend {

// Installs the handlers for the rest of the process (on POSIX without
// SA_RESTART, so that a wait on anything else returns EINTR).
void install_interrupt_handlers();

}  // namespace filesend
