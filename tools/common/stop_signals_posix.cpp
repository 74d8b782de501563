#include "tools/serve/signal_thread.h"

#include <pthread.h>

#include <utility>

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

void SignalThread::block_signals() {
    const sigset_t set = taken_signals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

SignalThread::SignalThread(std::function<void()> on_stop, std::function<void()> on_resize)
    : on_stop_(std::move(on_stop)), on_resize_(std::move(on_resize)), thread_([this] { run(); }) {}

SignalThread::~SignalThread() {
    closing_.store(true);
    // A resize signal is the harmless one to wake the wait with.
    pthread_kill(thread_.native_handle(), SIGWINCH);
    thread_.join();
}

void SignalThread::run() {
    const sigset_t set = taken_signals();
    while (!closing_.load()) {
        int signal = 0;
        if (sigwait(&set, &signal) != 0 || closing_.load()) continue;
        if (signal == SIGWINCH) {
            on_resize_();
        } else {
            on_stop_();
        }
    }
}

}  // namespace filesend
