#pragma once
// The shared end of a benchmark program's main: a usage line for options it
// could not read, and a failure's text with the program's name.

#include <cstdio>
#include <exception>
#include <optional>

namespace filesend::bench {

template <typename Options, typename Run>
int bench_main(const char* name, const char* usage, const std::optional<Options>& options,
               Run run) {
    if (!options) {
        std::fprintf(stderr, "usage: %s %s\n", name, usage);
        return 2;
    }
    try {
        return run(*options);
    } catch (const std::exception& failure) {
        std::fprintf(stderr, "%s: %s\n", name, failure.what());
        return 1;
    }
}

}  // namespace filesend::bench
