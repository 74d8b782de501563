#pragma once
// The fetch program with its arguments as UTF-8; each platform's entry
// (fetch_entry_posix.cpp, fetch_entry_windows.cpp) hands them over.

namespace filesend {

int run_fetch_program(int argc, char** argv);

}  // namespace filesend
