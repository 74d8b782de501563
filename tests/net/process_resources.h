#pragma once
// The process's open descriptors and threads, to show that connections leave
// nothing behind.

#include <cstddef>
#include <filesystem>
#include <iterator>

namespace filesend::test_support {

struct ProcessResources {
    std::size_t descriptors;
    std::size_t threads;
    bool operator==(const ProcessResources&) const = default;
};

inline std::size_t entries_in(const char* directory) {
    std::filesystem::directory_iterator entries(directory);
    return static_cast<std::size_t>(std::distance(begin(entries), end(entries)));
}

inline ProcessResources process_resources() {
    return {entries_in("/proc/self/fd"), entries_in("/proc/self/task")};
}

}  // namespace filesend::test_support
