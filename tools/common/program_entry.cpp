/*
 * Builds a null-terminated argv whose pointers lead into the strings' own buffers, so writes
 * through them change args.
 */
#include "tools/common/program_entry.h"

namespace filesend {

std::vector<char*> argument_pointers(std::vector<std::string>& args) {
    std::vector<char*> pointers;
    pointers.reserve(args.size() + 1);
    for (std::string& arg : args) pointers.push_back(arg.data());
    pointers.push_back(nullptr);
    return pointers;
}

}  // namespace filesend
