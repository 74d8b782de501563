#include <windows.h>

#include <mutex>
#include <utility>

#include "tools/common/console_events_windows.h"
#include "tools/common/stop_signals.h"

namespace filesend {
namespace {

// The system calls the handler routine on a thread of its own; it finds the
// live listener here.
std::mutex g_mutex;
StopSignals::OnStop* g_on_stop = nullptr;

BOOL WINAPI on_console_event(DWORD event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
        case CTRL_CLOSE_EVENT: {
            const std::lock_guard lock(g_mutex);
            if (g_on_stop == nullptr) return FALSE;
            (*g_on_stop)(signal_of_console_event(event));
            return TRUE;
        }
        default:
            return FALSE;
    }
}

}  // namespace

// The console has no size event that reaches a program writing to it: a
// new width shows at the next redraw, which reads it again.
struct StopSignals::Listener {
    explicit Listener(OnStop stop) : on_stop(std::move(stop)) {
        const std::lock_guard lock(g_mutex);
        g_on_stop = &on_stop;
        take_console_events(on_console_event);
    }
    ~Listener() {
        SetConsoleCtrlHandler(on_console_event, FALSE);
        const std::lock_guard lock(g_mutex);
        g_on_stop = nullptr;
    }
    Listener(const Listener&) = delete;
    Listener& operator=(const Listener&) = delete;

    OnStop on_stop;
};

void StopSignals::block_in_every_thread() {}

StopSignals::StopSignals(OnStop on_stop, std::function<void()> /*on_resize*/)
    : listener_(std::make_unique<Listener>(std::move(on_stop))) {}

StopSignals::~StopSignals() = default;

}  // namespace filesend
