#pragma once
// The one thread that writes the serve program's display. It alone may wait
// on the terminal or pipe; a stop asks it to finish and waits for it only so
// long, so that output nobody reads never holds the program up.

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

#include "tools/serve/console_display.h"
#include "tools/serve/serve_printer.h"

namespace filesend {

class PrinterThread {
public:
    // Redraws come at most this often.
    static constexpr std::chrono::milliseconds kRedrawInterval{100};

    // `columns` reads the terminal's width before each render. Throws
    // std::system_error when the thread cannot be made.
    PrinterThread(ConsoleDisplay& display, ServePrinter& printer, std::function<int()> columns);
    // Joins: only after finish_within() said the thread has ended, or when
    // the display has been closed and its output is known to flow.
    ~PrinterThread();
    PrinterThread(const PrinterThread&) = delete;
    PrinterThread& operator=(const PrinterThread&) = delete;

    // Closes the display and waits until everything it holds is printed;
    // false when that did not happen in time (the thread then still waits
    // on its output, and only the end of the process can free it).
    bool finish_within(std::chrono::milliseconds time);

private:
    void run();

    ConsoleDisplay& display_;
    ServePrinter& printer_;
    std::function<int()> columns_;
    std::mutex mutex_;
    std::condition_variable done_wake_;
    bool done_ = false;
    std::thread thread_;  // last: started once the rest is ready
};

}  // namespace filesend
