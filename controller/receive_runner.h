#pragma once
// The seam between the receive controller and the receiving library: the
// controller starts and stops a receive through a runner, and the runner
// delivers what the receive reports to the controller's events. The real
// runner (receive_worker.h) runs a ReceiveSession on a thread of its own;
// tests use a fake one.

#include "receive/receive_events.h"

namespace filesend {

// What one receive reports, on the receiving thread. The questions may block
// while the user decides. Exactly one of finished and failed ends a run
// that started, as its last call.
class ReceiveEvents : public ReceiveObserver {
public:
    virtual void on_finished(const ReceiveResult& result) = 0;
    virtual void on_failed(const ReceiveFailure& failure) = 0;
};

class ReceiveRunner {
public:
    virtual ~ReceiveRunner() = default;

    // Window's thread: starts the receive off it; returns at once. Only
    // after the last run has been joined.
    virtual void start(const ReceiveRequest& request, ReceiveEvents& events) = 0;
    // Any thread: the run ends soon with a failure of kind stopped, the part
    // kept. Nothing when no run is going.
    virtual void stop() = 0;
    // Window's thread: waits for the run's thread to end (after its last
    // event). Nothing when no run was started.
    virtual void join() = 0;
};

}  // namespace filesend
