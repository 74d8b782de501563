#include "controller/receive_worker.h"

#include <exception>
#include <utility>

namespace filesend {

ReceiveWorker::~ReceiveWorker() {
    stop();
    join();
}

void ReceiveWorker::start(const ReceiveRequest& request, ReceiveEvents& events) {
    join();
    {
        const std::lock_guard lock(mutex_);
        session_ = std::make_unique<ReceiveSession>(request);
    }
    thread_ = std::thread([this, &events] { run(events); });
}

void ReceiveWorker::stop() {
    const std::lock_guard lock(mutex_);
    if (session_) session_->stop();
}

void ReceiveWorker::join() {
    if (thread_.joinable()) thread_.join();
    const std::lock_guard lock(mutex_);
    session_.reset();
}

// Every way the run can end reaches the events as their last call: a
// failure the library names keeps its kind and part; anything else is
// reported with its text as kind other.
void ReceiveWorker::run(ReceiveEvents& events) {
    ReceiveSession* session = nullptr;
    {
        const std::lock_guard lock(mutex_);
        session = session_.get();
    }
    try {
        const ReceiveResult result = session->run(events);
        events.on_finished(result);
    } catch (const ReceiveFailure& failure) {
        events.on_failed(failure);
    } catch (const std::exception& error) {
        events.on_failed(ReceiveFailure(ReceiveFailureKind::other, error.what()));
    }
}

}  // namespace filesend
