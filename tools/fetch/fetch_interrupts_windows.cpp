#include <windows.h>

#include "receive/interrupt_watch.h"
#include "tools/common/console_events_windows.h"
#include "tools/fetch/fetch_interrupts.h"

namespace filesend {
namespace {

BOOL WINAPI on_console_event(DWORD event) {
    note_interrupt(signal_of_console_event(event));
    // Handled: the fetch ends in order. For a closing console the system
    // ends the process once this returns, so it returns only when the
    // socket is shut.
    return TRUE;
}

}  // namespace

void install_interrupt_handlers() { take_console_events(on_console_event); }

}  // namespace filesend
