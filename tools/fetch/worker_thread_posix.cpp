#include <signal.h>

#include <utility>

#include "tools/fetch/worker_thread.h"

namespace filesend {

std::jthread start_worker_thread(std::function<void()> body) {
    sigset_t all;
    sigset_t previous;
    sigfillset(&all);
    ::pthread_sigmask(SIG_BLOCK, &all, &previous);
    // A thread inherits the mask of the thread that starts it.
    std::jthread thread(std::move(body));
    ::pthread_sigmask(SIG_SETMASK, &previous, nullptr);
    return thread;
}

}  // namespace filesend
