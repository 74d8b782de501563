#pragma once
// The program's start and end around its one window.

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

#include "controller/send_command_line.h"

namespace filesend::win32 {

// The controller's title (controller/start_failure.h) of the executable's
// file name: "C:\\Apps\\SERVER.EXE" gives "Server". UTF-8.
std::string application_title(const std::wstring& executable_path);

// The controller's answer to the command line (arguments without the
// program's name), told where the program was started from (its standard
// stream, else the console that started it, else a box); returns its exit
// status, or nothing to run the window.
std::optional<int> answer_command_line(const std::vector<std::wstring>& arguments);
// The same, the window's own arguments read into `window` when it is to run.
std::optional<int> answer_command_line(const std::vector<std::wstring>& arguments,
                                       SendArguments& window);

// Tells a command line's answer where the program was started from, as
// answer_command_line does; returns its exit status.
int tell_answer(const CommandLineAnswer& answer);

// The window's keys, for a message of its thread: Tab, Shift+Tab and the
// arrow keys move the focus through its controls, Space presses the focused
// button; Enter and Esc press nothing, since no button is the window's
// default or cancel button, not even the focused one. Returns whether the
// message was taken; one that was not is to be dispatched.
bool take_window_key(HWND window, MSG& message);

// Runs the window's event loop until the window has closed; returns the
// status the loop ended with.
int run_event_loop(HWND window);

}  // namespace filesend::win32
