#pragma once
// The start of a window program (the send and the receive window's alike):
// its command line, the common controls and COM for its window's thread,
// the application title, and a box when the window cannot be made.

#include <windows.h>

#include <exception>
#include <string>
#include <vector>

#include "win32/application.h"

namespace filesend::win32 {

// The command line's words after the program's name.
std::vector<std::wstring> command_line_arguments();

class WindowProgram {
public:
    // Starts the common controls the windows use, and COM (apartment-
    // threaded, for the system's dialogs and the shell) on this thread for
    // the program's life.
    WindowProgram();
    ~WindowProgram();
    WindowProgram(const WindowProgram&) = delete;
    WindowProgram& operator=(const WindowProgram&) = delete;

    // The application title of the executable's name (application.h); UTF-8.
    std::string title() const;

    // Makes the window with make_window() (a std::unique_ptr to it), shows it
    // and runs its event loop until it closes; returns the loop's status.
    // Where making it throws, a box tells why and 1 is returned.
    template <typename MakeWindow>
    int run(int show_command, MakeWindow make_window) const {
        decltype(make_window()) window;
        try {
            window = make_window();
        } catch (const std::exception& error) {
            return tell_start_failure(error);
        }
        window->show(show_command);
        return run_event_loop(window->handle());
    }

private:
    int tell_start_failure(const std::exception& error) const;

    bool com_started_;
    std::wstring executable_;
};

}  // namespace filesend::win32
