#pragma once
// A thread of the fetch's own that never takes an interrupt: on POSIX it
// starts with every signal blocked, so that the handler always runs on the
// receiving thread (see interrupt_watch.h); on Windows the console's
// handler runs on a thread of the system's, and nothing is needed.

#include <functional>
#include <thread>

namespace filesend {

std::jthread start_worker_thread(std::function<void()> body);

}  // namespace filesend
