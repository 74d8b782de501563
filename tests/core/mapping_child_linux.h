#pragma once
// A child process that holds a file mapped, as an editor or a database
// writing through a mapping would, until the test lets it go. It writes
// nothing: a write may move the file's times, which the changed-file check
// sees by itself, and the mapping alone must be found.

#include <sys/types.h>

#include <string>

#include "base/unique_fd.h"

namespace filesend::test_support {

class MappingChild {
public:
    struct Mapping {
        int open_flags;  // O_RDONLY or O_RDWR
        int protection;  // PROT_READ, PROT_READ | PROT_WRITE
        int sharing;     // MAP_SHARED or MAP_PRIVATE
    };

    // Returns once the child holds the mapping, its descriptor closed, or
    // has failed to (holds_mapping() tells).
    MappingChild(const std::string& path, Mapping mapping);
    // Lets the child go and waits for it.
    ~MappingChild();
    MappingChild(const MappingChild&) = delete;
    MappingChild& operator=(const MappingChild&) = delete;

    bool holds_mapping() const { return holds_mapping_; }

private:
    pid_t child_ = -1;
    UniqueFd release_;  // the child ends once this closes
    bool holds_mapping_ = false;
};

}  // namespace filesend::test_support
