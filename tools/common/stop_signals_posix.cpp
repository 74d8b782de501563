#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <thread>
#include <utility>

#include "tools/common/stop_signals.h"

namespace filesend {
namespace {

sigset_t taken_signals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGWINCH);
    return set;
}

}  // namespace

// A thread of its own waits for the blocked signals.
struct StopSignals::Listener {
    Listener(OnStop on_stop, std::function<void()> on_resize)
        : on_stop(std::move(on_stop)), on_resize(std::move(on_resize)), thread([this] { run(); }) {}

    ~Listener() {
        closing.store(true);
        // A resize signal is the harmless one to wake the wait with.
        pthread_kill(thread.native_handle(), SIGWINCH);
        thread.join();
    }

    void run() {
        const sigset_t set = taken_signals();
        while (!closing.load()) {
            int signal = 0;
            if (sigwait(&set, &signal) != 0 || closing.load()) continue;
            if (signal == SIGWINCH) {
                on_resize();
            } else {
                on_stop(signal);
            }
        }
    }

    OnStop on_stop;
    std::function<void()> on_resize;
    std::atomic<bool> closing{false};
    std::thread thread;  // last: started once the rest is ready
};

void StopSignals::block_in_every_thread() {
    const sigset_t set = taken_signals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

StopSignals::StopSignals(OnStop on_stop, std::function<void()> on_resize)
    : listener_(std::make_unique<Listener>(std::move(on_stop), std::move(on_resize))) {}

StopSignals::~StopSignals() = default;

}  // namespace filesend
