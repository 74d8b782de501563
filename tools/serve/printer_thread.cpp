/*
 * Runs the print loop on a thread of its own: wait for a change, take a snapshot, render it,
 * pause. Closing the display cuts both waits short, and the snapshot marked closed is the last one
 * rendered. finish_within() closes the display and waits for done_, which run() sets after the
 * loop.
 */
#include "tools/serve/printer_thread.h"

#include <utility>

namespace filesend {

PrinterThread::PrinterThread(ConsoleDisplay& display, ServePrinter& printer,
                             std::function<int()> columns)
    : display_(display),
      printer_(printer),
      columns_(std::move(columns)),
      thread_([this] { run(); }) {}

PrinterThread::~PrinterThread() {
    display_.close();
    thread_.join();
}

bool PrinterThread::finish_within(std::chrono::milliseconds time) {
    display_.close();
    std::unique_lock lock(mutex_);
    return done_wake_.wait_for(lock, time, [this] { return done_; });
}

void PrinterThread::run() {
    DisplaySnapshot snapshot;
    for (;;) {
        display_.wait_for_change(printer_.next_due());
        display_.take_snapshot(snapshot);
        printer_.render(snapshot, columns_());
        // Printing is over once the output is lost; serving goes on.
        if (snapshot.closed || printer_.output_lost()) break;
        // Spaces redraws 100 ms apart, yet a close still ends the pause at once.
        display_.wait_for_close(snapshot.taken_at + kRedrawInterval);
    }
    const std::lock_guard lock(mutex_);
    done_ = true;
    done_wake_.notify_all();
}

}  // namespace filesend
