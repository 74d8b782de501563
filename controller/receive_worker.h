#pragma once
// The receive window's real runner: one ReceiveSession at a time on a
// thread of its own, its observer calls and its end delivered to the
// controller's events on that thread.

#include <memory>
#include <mutex>
#include <thread>

#include "controller/receive_runner.h"
#include "receive/receive_session.h"

namespace filesend {

class ReceiveWorker final : public ReceiveRunner {
public:
    ReceiveWorker() = default;
    // Stops a run still going and joins its thread.
    ~ReceiveWorker() override;
    ReceiveWorker(const ReceiveWorker&) = delete;
    ReceiveWorker& operator=(const ReceiveWorker&) = delete;

    void start(const ReceiveRequest& request, ReceiveEvents& events) override;
    void stop() override;
    void join() override;

private:
    void run(ReceiveEvents& events);

    std::mutex mutex_;  // guards session_ between start, stop and join
    std::unique_ptr<ReceiveSession> session_;
    std::thread thread_;
};

}  // namespace filesend
