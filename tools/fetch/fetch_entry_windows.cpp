// The arguments come as UTF-16 (wmain), whatever the ANSI code page can hold.

#include <windows.h>

#include <string>
#include <vector>

#include "core/wide_text.h"
#include "tools/fetch/fetch_program.h"

int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> arguments;
    arguments.reserve(static_cast<std::size_t>(argc));
    for (int i = 0; i < argc; ++i)
        arguments.push_back(filesend::narrow_from_wide(argv[i], CP_UTF8));
    std::vector<char*> pointers;
    for (std::string& argument : arguments) pointers.push_back(argument.data());
    pointers.push_back(nullptr);
    return filesend::run_fetch_program(argc, pointers.data());
}
