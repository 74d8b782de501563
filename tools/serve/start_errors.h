#pragma once
// Why the serve program could not start, in the words of a terminal program:
// English, naming the path or the port, each a line of its own after the
// program's name.

#include <cstdint>
#include <string>

#include "core/errors.h"

namespace filesend {

// The file cannot be served: "cannot serve 'x.bin': no such file",
// "cannot serve 'dir': is a folder", "cannot serve 'fifo': not a regular
// file", "'x.bin' is being served by another program (locked)" (on Windows,
// where any open shares nothing, "cannot serve 'x.bin': another program has
// the file open"), or the system's text for the failure. Looks at the path
// again to tell which; `fallback` is said when it now finds nothing wrong.
std::string file_error_text(const std::string& path, const std::string& fallback);

// A path as the user typed it, in quotes, with nothing in it that could move
// the cursor.
std::string quoted_path(const std::string& path);

// The service cannot listen: "port 9925 is already in use", or "cannot
// listen on port 9925: " and the system's text.
std::string listen_error_text(std::uint16_t port, const Error& error);

}  // namespace filesend
