/*
 * Routes SIGINT and SIGTERM through one handler to note_interrupt.
 */
#include <signal.h>

#include "receive/interrupt_watch.h"
#include "tools/fetch/fetch_interrupts.h"

namespace filesend {
namespace {

// Runs in signal context, so it does nothing but pass the number on.
extern "C" void on_interrupt(int signal) { note_interrupt(signal); }

}  // namespace

void install_interrupt_handlers() {
    struct sigaction action {};
    action.sa_handler = on_interrupt;
    // No other signal is held back meanwhile.
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
}

}  // namespace filesend
