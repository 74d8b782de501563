/*
 * Starts the body on a plain std::jthread, with no signal mask to set.
 */
#include <utility>

#include "tools/fetch/worker_thread.h"

namespace filesend {

std::jthread start_worker_thread(std::function<void()> body) {
    return std::jthread(std::move(body));
}

}  // namespace filesend
