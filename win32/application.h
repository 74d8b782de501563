#pragma once
// The program's start and end around its one window.

#include <windows.h>

#include <optional>
#include <string>
#include <vector>

namespace filesend::win32 {

// The executable's file name without its folder, cut before its first ".",
// every letter after the first in lower case: "C:\\Apps\\SERVER.EXE" gives
// "Server". UTF-8.
std::string application_title(const std::wstring& executable_path);

// What the command line asks (arguments without the program's name): the
// help or the version, each answered where the program was started from
// (its standard output, else the console that started it, else a box), and
// the exit status then; a usage error for anything else; nothing to run the
// window.
std::optional<int> answer_command_line(const std::vector<std::wstring>& arguments);

// The help and version texts, and what a wrong argument says.
std::wstring help_text();
std::wstring version_text();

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
