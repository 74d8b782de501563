#pragma once
// The box that reports a window that could not be made, and the program's
// title, which captions the window's boxes.

#include <exception>
#include <string>
#include <string_view>

#include "controller/send_view.h"

namespace filesend {

// The executable's file name (UTF-8, without its folder) cut before its first
// ".", every ASCII letter after the first in lower case: "SERVER.EXE" gives
// "Server".
std::string application_title(std::string_view executable_name);

// What the box names as the error's kind: an error's own kind, else the
// exception's type as C++ spells it.
std::string error_kind(const std::exception& error);

// Captioned "Application Error": names the error's kind and the executable's
// file name, then gives the message as the error box would.
SendBox start_failure_box(std::string_view kind, std::string_view executable_name,
                          std::string message);

}  // namespace filesend
