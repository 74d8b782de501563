#pragma once
// What a fuzz target checks besides "no crash": a property that fails stops
// the run like a crash, so that libFuzzer keeps the input that broke it.

#include <cstdio>
#include <cstdlib>

namespace filesend::fuzz {

inline void require(bool holds, const char* property) {
    if (holds) return;
    std::fprintf(stderr, "fuzz property broken: %s\n", property);
    std::abort();
}

}  // namespace filesend::fuzz
