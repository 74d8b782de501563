#pragma once
// The start of a terminal program on every platform: each program defines
// run_program, and the platform's entry point (main, or wmain on Windows)
// calls it with the command line as UTF-8.

#include <string>
#include <vector>

namespace filesend {

// Defined by each program: args[0] is the program's name as started. The
// return value is the exit code.
int run_program(std::vector<std::string> args);

// The arguments as the C argv that getopt reads: pointers into `args`,
// ending with a null pointer. Valid while `args` is neither changed nor freed.
std::vector<char*> argument_pointers(std::vector<std::string>& args);

}  // namespace filesend
