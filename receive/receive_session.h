#pragma once
// One receive of the file a sender offers, for every front end: the terminal
// program and the receive window run it and learn what happens as typed
// events (receive_events.h), never as text to parse.

#include "receive/receive_events.h"
#include "receive/receive_stop.h"

namespace filesend {

class ReceiveSession {
public:
    explicit ReceiveSession(ReceiveRequest request);

    // Runs the whole receive on the calling thread: connect, BEGIN, the
    // name rules, the questions to the observer (an existing file: keep
    // both as "NAME (1).ext", the next free one, replace, or stop; a part
    // of the same size left by this user: resume, verified against the
    // sender, start over as a new name, or stop), the pipelined transfer
    // with a progress event for each phase and for every piece of bytes the
    // client hands over (unpaced: each front end paces what it draws), the
    // final move, END. Returns the result; throws ReceiveFailure with a
    // kind; a part is kept where it can be resumed.
    ReceiveResult run(ReceiveObserver& observer);

    // From any thread: ends a run early; the run throws
    // ReceiveFailure(stopped) with the part kept.
    void stop() { stop_.request(); }

private:
    ReceiveRequest request_;
    ReceiveStop stop_;
};

}  // namespace filesend
