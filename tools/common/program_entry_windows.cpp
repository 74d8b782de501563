// The arguments come as UTF-16 (wmain), so that no character is lost to the
// ANSI code page; the programs work in UTF-8.

#include <windows.h>

#include <string>
#include <utility>
#include <vector>

#include "base/wide_text.h"
#include "tools/common/program_entry.h"

int wmain(int argc, wchar_t** argv) {
    std::vector<std::string> args;
    args.reserve(static_cast<std::size_t>(argc));
    for (int i = 0; i < argc; ++i) args.push_back(filesend::narrow_from_wide(argv[i], CP_UTF8));
    return filesend::run_program(std::move(args));
}
